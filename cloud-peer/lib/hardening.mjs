// The service's own settings that bound what a member or visitor may do, applied at every bootstrap.
import { SECRET_FIELDS } from './roles.mjs';

/** The shortest password the service takes, as the program's forms ask. */
export const MIN_PASSWORD_LENGTH = 6;

export async function applyHardening(api) {
  await api.patch('/settings', { auth_password_policy: `/^[\\s\\S]{${MIN_PASSWORD_LENGTH},}$/` });
  // A record that holds a secret gets activity rows (who changed it, when) but no revisions, which would
  // keep every value it was given.
  for (const collection of Object.keys(SECRET_FIELDS)) {
    await api.patch(`/collections/${collection}`, { meta: { accountability: 'activity' } });
  }
}
