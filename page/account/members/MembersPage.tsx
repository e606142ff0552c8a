// The members of the active organization: cards with a search, the add-and-edit form, the remove
// confirmation and the fixed role matrix. Every save and removal goes through the organization context,
// which checks the member's rights and the owner rules before the store writes.
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { Check, Eye, EyeOff, Lock, Pencil, Shield, Trash2, Unlock, UserPlus, X } from 'lucide-react';
import { formatDate, useTranslation } from '../../i18n';
import { storageManager } from '../../store/storage';
import type { StoredRecord } from '../../store/records';
import { Badge, Button, Card, Input, Modal, Select } from '../../ui';
import { useAuth } from '../AuthProvider';
import { failureText, rolesOffered } from '../memberRole';
import { useOrganization } from '../OrganizationProvider';
import { getRoleInfo, ROLES } from '../roles';
import { formProblem, memberFormOf, memberMatches, memberToSave, newMemberForm, type MemberForm } from './memberForm';
import { FIELD_LABELS, memberText, ROLE_CHOICES, ROLE_MATRIX, STATUS_CHOICES, type MemberText } from './memberTexts';

type R = StoredRecord;

const STATUS_BADGES: Record<string, [MemberText, string]> = {
  active: ['statusActive', 'success'],
  invited: ['statusInvited', 'warning'],
  suspended: ['statusSuspended', 'danger'],
};
const ROLE_HEADS = ['settings.roleOwnerShort', 'settings.roleManagerShort', 'settings.roleWarehouseShort', 'settings.roleSalesShort', 'settings.roleViewerShort'];

const sameId = (a: unknown, b: unknown) => a !== undefined && a !== null && b !== undefined && b !== null && String(a) === String(b);
const refId = (value: unknown) => (value && typeof value === 'object' ? (value as R).id : value);
const present = (value: unknown) => value !== undefined && value !== null && value !== '';
const quietly = (read: () => Promise<R[]> | undefined) => Promise.resolve(read()).then((rows) => (Array.isArray(rows) ? rows : []));

export function MembersPage() {
  const { t, isPersian } = useTranslation();
  const { isCloudAuthenticated } = useAuth();
  const { activeOrganization, organizationUsers, saveOrganizationUser, deleteOrganizationUser, permissions, userRole } = useOrganization();
  const say = (key: MemberText) => memberText(key, isPersian);
  const organizationId = activeOrganization?.id as number | string | undefined;
  const canManage = permissions.canManageUsers;

  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [accounts, setAccounts] = useState<R[]>([]);
  const [search, setSearch] = useState('');
  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<R | null>(null);
  const [form, setForm] = useState<MemberForm>(() => newMemberForm([]));
  const [showPassword, setShowPassword] = useState(false);
  const [formError, setFormError] = useState('');
  const [removingId, setRemovingId] = useState<unknown>(null);
  const [removeError, setRemoveError] = useState('');
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (organizationId === undefined) return;
    let current = true;
    const options = { organization_id: organizationId };
    const adapter = storageManager.getAdapter();
    (async () => {
      try {
        const loadedWarehouses = await quietly(() => adapter.getWarehouses(options));
        const loadedAccounts = await quietly(() => adapter.getFinancialAccounts(options));
        if (!current) return;
        setWarehouses(loadedWarehouses);
        setAccounts(loadedAccounts);
      } catch (error) {
        console.error('Failed to load aux data for members:', error);
      }
    })();
    return () => {
      current = false;
    };
  }, [organizationId]);

  const shown = useMemo(() => organizationUsers.filter((member) => memberMatches(member, search)), [organizationUsers, search]);

  const openNew = () => {
    setEditing(null);
    setForm(newMemberForm(warehouses));
    setFormError('');
    setShowPassword(false);
    setFormOpen(true);
  };
  const openEdit = (member: R) => {
    setEditing(member);
    setForm(memberFormOf(member));
    setFormError('');
    setShowPassword(false);
    setFormOpen(true);
  };
  const change = <K extends keyof MemberForm>(key: K, value: MemberForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    const problem = formProblem(form, editing === null);
    if (problem) {
      setFormError(say(problem));
      return;
    }
    setSaving(true);
    setFormError('');
    try {
      await saveOrganizationUser(memberToSave(form, editing, !isCloudAuthenticated));
      setFormOpen(false);
    } catch (error) {
      setFormError(say('saveError') + failureText(error, isPersian));
    } finally {
      setSaving(false);
    }
  };

  const remove = async () => {
    if (saving) return;
    setSaving(true);
    setRemoveError('');
    try {
      await deleteOrganizationUser(removingId);
      setRemovingId(null);
    } catch (error) {
      setRemoveError(say('deleteError') + failureText(error, isPersian));
    } finally {
      setSaving(false);
    }
  };

  const warehouseName = (id: unknown) => {
    const found = warehouses.find((w) => sameId(w.id, refId(id)));
    return found ? String(found.name ?? '') : say('warehouseNo') + String(refId(id));
  };
  const accountName = (id: unknown) => {
    const found = accounts.find((a) => sameId(a.id, refId(id)));
    return found ? String(found.name ?? '') : say('accountNo') + String(refId(id));
  };
  const orgName = String(activeOrganization?.name ?? '');
  const subtitle = isPersian
    ? `کاربران عضو سازمان «${orgName}» و تعیین سطوح دسترسی کارمندان`
    : `Members of "${orgName}" and employee access level assignments`;
  const chosenRole = ROLES[form.role];

  return (
    <div className="space-y-6" data-testid="members-page">
      <Card
        title={say('title')}
        subtitle={subtitle}
        action={
          canManage ? (
            <Button onClick={openNew} icon={<UserPlus size={16} />}>
              {say('add')}
            </Button>
          ) : undefined
        }
      >
        {!canManage && (
          <p className="mb-4 rounded-lg border border-amber-200 bg-amber-50 p-3 text-sm text-amber-800 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-200">
            {say('noRights')}
          </p>
        )}
        <Input type="search" value={search} onChange={(e) => setSearch(e.target.value)} placeholder={say('search')} aria-label={say('search')} />
        {shown.length === 0 ? (
          <div className="py-10 text-center">
            <p className="font-medium text-neutral-800 dark:text-neutral-200">{say('noneFound')}</p>
            <p className="mt-1 text-sm text-neutral-500">{say('noneFoundHelp')}</p>
          </div>
        ) : (
          <ul className="mt-4 grid grid-cols-1 gap-4 lg:grid-cols-2">
            {shown.map((member) => (
              <MemberCard
                key={String(member.id ?? member.email)}
                member={member}
                canManage={canManage}
                persian={isPersian}
                warehouseName={warehouseName}
                accountName={accountName}
                onEdit={() => openEdit(member)}
                onRemove={() => {
                  setRemoveError('');
                  setRemovingId(member.id);
                }}
              />
            ))}
          </ul>
        )}
      </Card>

      <Card title={t('settings.roleMatrixTitle')} subtitle={t('settings.roleMatrixSubtitle')}>
        <div className="overflow-x-auto">
          <table className="w-full text-sm">
            <thead>
              <tr className="border-b border-neutral-200 text-neutral-500 dark:border-neutral-800">
                <th className="p-2 text-start font-medium">{t('settings.capabilityOrMenu')}</th>
                {ROLE_HEADS.map((head) => (
                  <th key={head} className="p-2 text-center font-medium">
                    {t(head)}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {ROLE_MATRIX.map(([row, yes]) => (
                <tr key={row} className="border-b border-neutral-100 last:border-0 dark:border-neutral-900">
                  <td className="p-2">{t(row)}</td>
                  {yes.map((granted, index) => (
                    <td key={ROLE_HEADS[index]} className="p-2 text-center">
                      {granted ? (
                        <Check size={16} className="inline text-green-600" aria-label="✓" />
                      ) : (
                        <X size={16} className="inline text-neutral-400" aria-label="✗" />
                      )}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      </Card>

      <Modal isOpen={formOpen} onClose={() => !saving && setFormOpen(false)} title={say(editing ? 'editTitle' : 'addTitle')} maxWidth="2xl" closeOnBackdrop={false}>
        <form onSubmit={(event) => void submit(event)} className="space-y-4" noValidate>
          {formError && (
            <p role="alert" className="rounded-lg border border-red-200 bg-red-50 p-3 text-sm text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300">
              {formError}
            </p>
          )}
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
            <Input label={FIELD_LABELS.firstName} value={form.firstName} onChange={(e) => change('firstName', e.target.value)} placeholder="سارا" />
            <Input label={FIELD_LABELS.lastName} value={form.lastName} onChange={(e) => change('lastName', e.target.value)} placeholder="محمدی" />
          </div>
          <Input label={FIELD_LABELS.email} type="email" dir="ltr" value={form.email} onChange={(e) => change('email', e.target.value)} placeholder="sara@example.com" />
          <div className="flex items-end gap-2">
            <Input
              label={editing ? FIELD_LABELS.passwordEdit : FIELD_LABELS.passwordNew}
              type={showPassword ? 'text' : 'password'}
              dir="ltr"
              autoComplete="new-password"
              value={form.password}
              onChange={(e) => change('password', e.target.value)}
              placeholder={editing ? FIELD_LABELS.passwordEditHint : FIELD_LABELS.passwordNewHint}
            />
            <Button
              type="button"
              variant="secondary"
              title={showPassword ? FIELD_LABELS.hide : FIELD_LABELS.show}
              aria-label={showPassword ? FIELD_LABELS.hide : FIELD_LABELS.show}
              onClick={() => setShowPassword((s) => !s)}
              icon={showPassword ? <EyeOff size={16} /> : <Eye size={16} />}
            />
          </div>
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
            <Select
              label={FIELD_LABELS.role}
              value={form.role} onChange={(e) => change('role', e.target.value as MemberForm['role'])} options={ROLE_CHOICES.filter((c) => rolesOffered({ role: userRole }, editing?.role).includes(c.value))}
              data-testid="member-role"
            />
            <Select label={FIELD_LABELS.status} value={form.status} onChange={(e) => change('status', e.target.value)} options={STATUS_CHOICES} />
          </div>
          <fieldset className="space-y-3 rounded-lg border border-neutral-200 p-3 dark:border-neutral-800">
            <legend className="flex items-center gap-2 px-1 text-sm font-medium">
              {say('branchTitle')} <Badge size="sm">{say('branchTag')}</Badge>
            </legend>
            <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
              <Select
                label={say('defaultWarehouse')}
                value={form.warehouseId}
                onChange={(e) => change('warehouseId', e.target.value)}
                options={warehouses.map((w) => ({ value: String(w.id), label: `${String(w.name ?? '')} ${w.is_default ? say('main') : ''}`.trim() }))}
              >
                <option value="">{say('noWarehouse')}</option>
              </Select>
              <Select
                label={say('defaultAccount')}
                value={form.accountId}
                onChange={(e) => change('accountId', e.target.value)}
                options={accounts.map((a) => ({ value: String(a.id), label: `${String(a.name ?? '')} (${a.type === 'cashbox' ? 'صندوق' : a.type === 'pos' ? 'پوز' : 'بانک'})` }))}
              >
                <option value="">{say('noAccount')}</option>
              </Select>
            </div>
            <label className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={form.canChangeWarehouse} onChange={(e) => change('canChangeWarehouse', e.target.checked)} />
              {form.canChangeWarehouse ? <Unlock size={14} /> : <Lock size={14} />}
              {say('allowChange')}
            </label>
            <p className="text-xs text-neutral-500">{say('allowChangeNote')}</p>
          </fieldset>
          <div className="rounded-lg bg-neutral-50 p-3 text-sm dark:bg-neutral-900">
            <p className="font-medium">
              {say('rolePermissions')} ({isPersian ? chosenRole.labelFa : chosenRole.labelEn}):
            </p>
            <p className="mt-1 text-neutral-600 dark:text-neutral-400">{isPersian ? chosenRole.descriptionFa : chosenRole.descriptionEn}</p>
          </div>
          <div className="flex justify-end gap-2">
            <Button type="button" variant="secondary" onClick={() => setFormOpen(false)} disabled={saving}>
              {t('common.cancel')}
            </Button>
            <Button type="submit" isLoading={saving} disabled={saving}>
              {say('save')}
            </Button>
          </div>
        </form>
      </Modal>

      <Modal isOpen={removingId !== null} onClose={() => !saving && setRemovingId(null)} title={say('removeTitle')} maxWidth="sm">
        <p className="text-sm">{say('removeText')}</p>
        {removeError && (
          <p role="alert" className="mt-3 rounded-lg border border-red-200 bg-red-50 p-3 text-sm text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300">
            {removeError}
          </p>
        )}
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setRemovingId(null)} disabled={saving}>
            {t('common.cancel')}
          </Button>
          <Button variant="danger" onClick={() => void remove()} isLoading={saving} disabled={saving}>
            {say('remove')}
          </Button>
        </div>
      </Modal>
    </div>
  );
}

interface MemberCardProps {
  member: R;
  canManage: boolean;
  persian: boolean;
  warehouseName: (id: unknown) => string;
  accountName: (id: unknown) => string;
  onEdit: () => void;
  onRemove: () => void;
}

function MemberCard({ member, canManage, persian, warehouseName, accountName, onEdit, onRemove }: MemberCardProps) {
  const say = (key: MemberText) => memberText(key, persian);
  const first = typeof member.first_name === 'string' ? member.first_name : '';
  const last = typeof member.last_name === 'string' ? member.last_name : '';
  const name = `${first} ${last}`.trim() || say('unnamed');
  const status = typeof member.status === 'string' ? member.status : '';
  const badge = STATUS_BADGES[status];
  const role = getRoleInfo(member.role);
  const locked = member.can_change_warehouse === false;
  const chips = [
    present(member.warehouse_id) ? warehouseName(member.warehouse_id) : null,
    present(member.financial_account_id) ? accountName(member.financial_account_id) : null,
    locked ? say('locked') : null,
  ].filter((chip): chip is string => chip !== null);
  return (
    <li className="rounded-xl border border-neutral-200 p-4 dark:border-neutral-800" data-testid="member-card">
      <div className="flex items-start gap-3">
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-neutral-900 text-sm font-semibold text-white dark:bg-neutral-100 dark:text-neutral-900">
          {first.charAt(0) || 'U'}
        </span>
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <span className="truncate font-medium">{name}</span>
            <Badge size="sm" variant={badge ? badge[1] : 'neutral'}>
              {badge ? say(badge[0]) : status}
            </Badge>
          </div>
          <p className="truncate text-sm text-neutral-500">
            <span dir="ltr">{typeof member.email === 'string' && member.email ? member.email : say('noEmail')}</span>
          </p>
        </div>
        {canManage && (
          <div className="flex gap-1">
            <Button size="sm" variant="ghost" title={say('edit')} aria-label={say('edit')} onClick={onEdit} icon={<Pencil size={14} />} />
            {role.key !== 'owner' && (
              <Button size="sm" variant="ghost" title={say('remove')} aria-label={say('remove')} onClick={onRemove} icon={<Trash2 size={14} />} />
            )}
          </div>
        )}
      </div>
      {chips.length > 0 && (
        <div className="mt-3 flex flex-wrap gap-2">
          {chips.map((chip) => (
            <Badge key={chip} size="sm">
              {chip}
            </Badge>
          ))}
        </div>
      )}
      <div className="mt-3 flex items-center justify-between border-t border-neutral-100 pt-3 text-xs text-neutral-500 dark:border-neutral-900">
        <span className="flex items-center gap-1">
          <Shield size={14} /> {persian ? role.labelFa : role.labelEn}
        </span>
        <span>
          {say('joined')} {formatDate(member.date_joined ?? new Date().toISOString(), persian)}
        </span>
      </div>
    </li>
  );
}
