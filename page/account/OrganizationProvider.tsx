// The organizations of the signed-in user, the active one, its members, and what the user may do there.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { OrganizationOperations } from './orgOperations';
import { directusClient, type DirectusClient } from '../store/cloud/directusClient';
import { ACTIVE_ORG_KEY, writeKey } from '../store/cloud/sessionKeys';
import { DATA_RESTORED_EVENT } from '../store/sqlite-collection-store';
import { storageManager } from '../store/storage';
import { normalizeId, type StoredRecord } from '../store/records';
import { useAuth } from './AuthProvider';
import {
  checkMemberDelete,
  checkMemberSave,
  checkOrganizationUpdate,
  findMemberOf,
  resolveAccess,
} from './memberRole';
import { chooseActive, initialOrganizations, loadOrganizationList, storedActiveId } from './organizationList';
import { OWNER_PLACEHOLDER_EMAIL, type MemberRecord, type OrgRecord } from './orgRecords';
import type { Permissions, RoleName } from './roles';
import { setMemberAccess } from './writeAccess';

export const NO_ACTIVE_ORGANIZATION = 'سازمان فعالی انتخاب نشده است.';

export interface OrganizationValue {
  organizations: OrgRecord[];
  activeOrganization: OrgRecord | null;
  organizationUsers: MemberRecord[];
  isOwner: boolean;
  /** The signed-in member's membership of the active organization is suspended: nothing may be done there. */
  isSuspended: boolean;
  userRole: RoleName;
  permissions: Permissions;
  isLoading: boolean;
  selectOrganization: (id: unknown) => Promise<void>;
  createOrganization: (fields: OrgRecord) => Promise<OrgRecord>;
  updateActiveOrganization: (changes: OrgRecord) => Promise<OrgRecord>;
  saveOrganizationUser: (member: MemberRecord) => Promise<MemberRecord>;
  deleteOrganizationUser: (id: unknown) => Promise<boolean>;
  refreshMembers: () => Promise<void>;
  refreshOrganizations: () => Promise<void>;
}

/** What the context needs of the storage manager: the active adapter's organization operations. */
export interface OrganizationStorage {
  getAdapter(): OrganizationOperations;
}

const OrganizationContext = createContext<OrganizationValue | null>(null);

export interface OrganizationProviderProps {
  children?: ReactNode;
  client?: DirectusClient;
  storage?: OrganizationStorage;
}

export function OrganizationProvider({ children, client = directusClient, storage = storageManager }: OrganizationProviderProps) {
  const { user, isCloudAuthenticated } = useAuth();
  const [initial] = useState(initialOrganizations);
  const [organizations, setOrganizations] = useState<OrgRecord[]>(initial.organizations);
  const [activeOrganization, setActiveOrganization] = useState<OrgRecord | null>(initial.activeOrganization);
  const [organizationUsers, setOrganizationUsers] = useState<MemberRecord[]>([]);
  const [isLoading, setLoading] = useState(false);
  const activeId = activeOrganization?.id;

  const resolved = resolveAccess({ user, activeOrganization, members: organizationUsers, cloudSession: isCloudAuthenticated });
  // One object per role, so consumers re-render only when what the user may do changes.
  const access = useMemo(() => resolved, [resolved.role, resolved.permissions]);
  // Operations read the latest state without being remade on every change.
  const latest = useRef({ organizations, activeOrganization, organizationUsers, access, user });
  latest.current = { organizations, activeOrganization, organizationUsers, access, user };

  // The stores check every write against the member named here, whatever calls them; named while
  // rendering, so a screen's first write already acts for the member it shows.
  const member = useMemo(() => ({ permissions: access.permissions, user: user ? { id: user.id, email: user.email } : null }), [access, user]);
  setMemberAccess(member);
  useEffect(() => () => setMemberAccess(null), []);

  const activate = useCallback((org: OrgRecord | null) => {
    setActiveOrganization(org);
    if (org?.id !== undefined && org.id !== null && String(org.id) !== storedActiveId()) writeKey(ACTIVE_ORG_KEY, String(org.id));
  }, []);

  const refreshOrganizations = useCallback(async () => {
    try {
      const list = await loadOrganizationList({
        client,
        adapter: storage.getAdapter(),
        user: latest.current.user,
        cloudSession: isCloudAuthenticated,
      });
      setOrganizations(list);
      activate(chooseActive(list));
    } catch (error) {
      console.error('[OrganizationContext] Failed to load organizations:', error);
    }
  }, [client, storage, isCloudAuthenticated, activate]);

  const refreshMembers = useCallback(async () => {
    const active = latest.current.activeOrganization;
    if (!active) {
      setOrganizationUsers([]);
      return;
    }
    try {
      const members = await storage.getAdapter().getOrganizationUsers({ organization_id: active.id });
      // A switch made meanwhile has its own load; this answer belongs to the organization left.
      if (latest.current.activeOrganization?.id === active.id) setOrganizationUsers(members);
    } catch (error) {
      console.error('[OrganizationContext] Failed to load organization members:', error);
    }
  }, [storage]);

  useEffect(() => {
    void refreshOrganizations();
  }, [refreshOrganizations, user, user?.id]);

  useEffect(() => {
    void refreshMembers();
  }, [refreshMembers, activeId]);

  useEffect(() => {
    const reload = () => {
      void refreshOrganizations();
      void refreshMembers();
    };
    window.addEventListener(DATA_RESTORED_EVENT, reload);
    return () => window.removeEventListener(DATA_RESTORED_EVENT, reload);
  }, [refreshOrganizations, refreshMembers]);

  const selectOrganization = useCallback(
    async (id: unknown) => {
      const wanted = Number(id);
      const org = latest.current.organizations.find((o) => Number(o.id) === wanted);
      if (!org) {
        console.warn(`[OrganizationContext] Denied switching to unauthorized organization #${String(id)}`);
        return;
      }
      if (isCloudAuthenticated && client.getToken()) {
        try {
          await client.switchOrganization(org.id as number | string);
        } catch (error) {
          console.error('[OrganizationContext] Failed to switch organization:', error);
        }
      }
      setActiveOrganization(org);
      writeKey(ACTIVE_ORG_KEY, String(org.id));
    },
    [client, isCloudAuthenticated],
  );

  const createOrganization = useCallback(
    async (fields: OrgRecord) => {
      return whileLoading(setLoading, async () => {
        const adapter = storage.getAdapter();
        const created = await adapter.saveOrganization(fields);
        const { activeOrganization: before, user: owner } = latest.current;
        if (before) await linkOwner(adapter, created, owner);
        setOrganizations((list) => [...list.filter((o) => String(o.id) !== String(created.id)), created]);
        setActiveOrganization(created);
        writeKey(ACTIVE_ORG_KEY, String(created.id));
        return created;
      });
    },
    [storage],
  );

  const updateActiveOrganization = useCallback(
    async (changes: OrgRecord) => {
      const { activeOrganization: active, access: actor } = latest.current;
      if (!active) throw new Error(NO_ACTIVE_ORGANIZATION);
      checkOrganizationUpdate(actor);
      return whileLoading(setLoading, async () => {
        const saved = await storage.getAdapter().saveOrganization({ ...active, ...changes, id: active.id });
        // The service answers the record alone; the member's role in it stays as it was.
        const next = { ...active, ...saved };
        setOrganizations((list) => list.map((o) => (String(o.id) === String(next.id) ? next : o)));
        setActiveOrganization(next);
        return next;
      });
    },
    [storage],
  );

  const saveOrganizationUser = useCallback(
    async (member: MemberRecord) => {
      const { activeOrganization: active, access: actor, organizationUsers: members } = latest.current;
      if (!active) throw new Error(NO_ACTIVE_ORGANIZATION);
      checkMemberSave(actor, member, members);
      const saved = await storage.getAdapter().saveOrganizationUser({ ...member, organization_id: active.id });
      await refreshMembers();
      return saved;
    },
    [storage, refreshMembers],
  );

  const deleteOrganizationUser = useCallback(
    async (id: unknown) => {
      const { access: actor, organizationUsers: members } = latest.current;
      checkMemberDelete(actor, id, members);
      const result = await storage.getAdapter().deleteOrganizationUser(id);
      await refreshMembers();
      return result;
    },
    [storage, refreshMembers],
  );

  const value = useMemo<OrganizationValue>(
    () => ({
      organizations,
      activeOrganization,
      organizationUsers,
      isOwner: access.isOwner,
      isSuspended: access.suspended === true,
      userRole: access.role,
      permissions: access.permissions,
      isLoading,
      selectOrganization,
      createOrganization,
      updateActiveOrganization,
      saveOrganizationUser,
      deleteOrganizationUser,
      refreshMembers,
      refreshOrganizations,
    }),
    [
      organizations,
      activeOrganization,
      organizationUsers,
      access,
      isLoading,
      selectOrganization,
      createOrganization,
      updateActiveOrganization,
      saveOrganizationUser,
      deleteOrganizationUser,
      refreshMembers,
      refreshOrganizations,
    ],
  );

  return <OrganizationContext.Provider value={value}>{children}</OrganizationContext.Provider>;
}

/** Marks the provider busy while the work runs, whatever its outcome. */
async function whileLoading<T>(setLoading: (busy: boolean) => void, work: () => Promise<T>): Promise<T> {
  setLoading(true);
  try {
    return await work();
  } finally {
    setLoading(false);
  }
}

/** The creator becomes the new organization's owner, unless the store already made them a member. */
async function linkOwner(adapter: OrganizationOperations, created: OrgRecord, user: StoredRecord | null): Promise<void> {
  const organizationId = normalizeId(created.id) ?? created.id;
  const members = await adapter.getOrganizationUsers({ organization_id: organizationId }).catch(() => []);
  if (findMemberOf(user, members)) return;
  await adapter.saveOrganizationUser({
    organization_id: organizationId,
    user_id: user?.id || 'owner_user',
    first_name: user?.first_name || 'مدیر',
    last_name: user?.last_name || 'سازمان',
    email: user?.email || OWNER_PLACEHOLDER_EMAIL,
    role: 'owner',
    status: 'active',
  });
}

export function useOrganization(): OrganizationValue {
  const value = useContext(OrganizationContext);
  if (!value) throw new Error('useOrganization must be used within OrganizationProvider');
  return value;
}
