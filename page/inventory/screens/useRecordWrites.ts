// Saving and deleting a record of a list screen (warehouses, locations): one press each, the member's
// right checked at the write, the list read again, a failure shown translated in the form or above the list.
import { useState } from 'react';
import type { Permissions } from '../../account/roles';
import { useTranslation } from '../../i18n';
import { confirmAction } from '../../shell/confirmAction';
import { failureText } from './inventoryTexts';
import { guardedInventoryWrite } from './inventoryWrites';
import { useOnePress } from './useOnePress';

export function useRecordWrites(screen: string, permissions: Partial<Permissions>, load: () => Promise<void>) {
  const { t, isPersian } = useTranslation();
  const press = useOnePress();
  const [message, setMessage] = useState('');
  const [formMessage, setFormMessage] = useState('');

  /** Runs the save; on success `saved` closes the form and the list is read again. */
  const save = (write: () => Promise<unknown>, saved: () => void) =>
    press.run('save', async () => {
      try {
        await guardedInventoryWrite(permissions, write);
        saved();
        await load();
      } catch (error) {
        console.error(`[${screen}] Save failed:`, error);
        setFormMessage(failureText(error, isPersian));
      }
    });

  /** Deletes after a yes; the store's refusal (a record in use) shows above the list. */
  const remove = (id: unknown, write: () => Promise<unknown>) =>
    press.run(`delete-${String(id)}`, async () => {
      if (!(await confirmAction(t('common.confirmDeleteMessage')))) return;
      setMessage('');
      try {
        await guardedInventoryWrite(permissions, write);
        await load();
      } catch (error) {
        console.error(`[${screen}] Delete failed:`, error);
        setMessage(failureText(error, isPersian, 'deleteFailed'));
      }
    });

  return { save, remove, message, formMessage, setFormMessage, isBusy: press.isBusy };
}
