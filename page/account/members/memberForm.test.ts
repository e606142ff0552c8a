import { describe, expect, it } from 'vitest';
import { formProblem, memberFormOf, memberMatches, memberToSave, newMemberForm } from './memberForm';

const base = newMemberForm([{ id: 4, name: 'مرکزی' }]);

describe('member form', () => {
  it.each([
    ['neither name nor e-mail', { ...base, firstName: '  ', email: ' ', password: 'secret1' }, true, 'nameOrEmail'],
    ['a new member without a password', { ...base, email: 'a@b.c' }, true, 'passwordRequired'],
    ['three letters and three spaces', { ...base, email: 'a@b.c', password: 'abc   ' }, true, 'passwordShort'],
    ['an edit with the password left empty', { ...base, email: 'a@b.c' }, false, null],
    ['a new member with six letters', { ...base, firstName: 'Sara', password: 'abcdef' }, true, null],
  ])('%s → %s', (_name, form, isNew, problem) => {
    expect(formProblem(form, isNew)).toBe(problem);
  });

  it('opens a stored member with its values, an empty role as viewer and no password', () => {
    const form = memberFormOf({ id: 2, first_name: 'Ali', role: '', warehouse_id: { id: 7 }, financial_account_id: 3, password: 'leaked' });
    expect(form).toMatchObject({ firstName: 'Ali', role: 'viewer', status: 'active', warehouseId: '7', accountId: '3', password: '', canChangeWarehouse: true });
  });

  it('sends a new member a local user id only in local mode, and a password only when typed', () => {
    const form = { ...base, firstName: ' Sara ', email: ' s@shop.test ', password: ' secret1 ' };
    expect(memberToSave(form, null, true, 1_700_000_000_000)).toMatchObject({ user_id: 'usr_1700000000000', password: 'secret1', first_name: 'Sara', warehouse_id: 4 });
    expect(memberToSave(form, null, false)).not.toHaveProperty('user_id');
    const edited = memberToSave({ ...form, password: '', warehouseId: '' }, { id: 9, user_id: 'u-9' }, false);
    expect(edited).toMatchObject({ id: 9, user_id: 'u-9', warehouse_id: null });
    expect(edited).not.toHaveProperty('password');
  });

  it.each([
    ['SARA', true],
    [' ', true],
    ['shop.test', true],
    ['reza', false],
  ])('search %j finds Sara Ahmadi → %s', (search, found) => {
    expect(memberMatches({ first_name: 'sara', last_name: 'ahmadi', email: 's@shop.test' }, search)).toBe(found);
  });
});
