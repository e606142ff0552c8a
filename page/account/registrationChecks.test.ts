import { describe, expect, it } from 'vitest';
import {
  dialogAccountError,
  EMPTY_REGISTRATION,
  pageRegistrationError,
  REGISTRATION_MESSAGES as M,
  registrationDetails,
  type RegistrationFields,
} from './registrationChecks';

const complete: RegistrationFields = {
  ...EMPTY_REGISTRATION,
  firstName: 'Sara',
  lastName: 'Ahmadi',
  userPhone: '09120000000',
  email: 'sara@shop.test',
  pass: 'secret',
  passRepeat: 'secret',
};

describe('registration checks, first failing one wins', () => {
  it.each([
    ['an empty first name and a short password', { firstName: ' ', pass: '123' }, M.pageRequired, M.dialogRequired],
    ['a 5-character password and a different repeat', { pass: '12345', passRepeat: 'x' }, M.passwordTooShort, M.passwordTooShort],
    ['6 characters and a different repeat', { pass: '123456', passRepeat: '12345x' }, M.passwordsDiffer, M.passwordsDiffer],
    ['an empty repeat', { passRepeat: '' }, M.passwordsDiffer, null],
    ['everything filled', {}, null, null],
  ])('%s', (_case, change, onPage, inDialog) => {
    const fields = { ...complete, ...change };
    expect(pageRegistrationError(fields)).toBe(onPage);
    expect(dialogAccountError(fields)).toBe(inDialog);
  });
});

describe('registration details', () => {
  it('trims names, keeps the password as typed, names the shop after the user and leaves out an empty slug', () => {
    const details = registrationDetails({ ...complete, email: '  sara@shop.test ', pass: ' secret', firstName: ' Sara ' });
    expect(details).toEqual({
      firstName: 'Sara',
      lastName: 'Ahmadi',
      userPhone: '09120000000',
      email: 'sara@shop.test',
      pass: ' secret',
      orgName: 'فروشگاه Sara Ahmadi',
    });
  });
});
