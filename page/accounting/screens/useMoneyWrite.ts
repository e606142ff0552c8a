// One money write per press: the member's flag checked where the write is made, then what follows a
// success; a failure is logged under the screen's tag and told in the interface language.
import { useOrganization } from '../../account/OrganizationProvider';
import { guardedMoneyWrite, moneyErrorText } from '../money-write-guard';
import { useSinglePress } from '../useSinglePress';
import { useMoneyTexts } from './moneyTexts';
import { noticeAction } from '../../shell/confirmAction';

type Failure = 'saveFailed' | 'deleteFailed';

export function useMoneyWrite(tag: string): [boolean, (what: string, failure: Failure, write: () => Promise<unknown>, after: () => Promise<unknown> | void) => void] {
  const { permissions } = useOrganization();
  const text = useMoneyTexts();
  const [busy, once] = useSinglePress();
  const run = (what: string, failure: Failure, write: () => Promise<unknown>, after: () => Promise<unknown> | void) =>
    void once(async () => {
      try {
        await guardedMoneyWrite(permissions, write);
      } catch (error) {
        console.error(`${tag} Failed to ${what}:`, error);
        void noticeAction(moneyErrorText(error, text, failure));
        return;
      }
      await after();
    });
  return [busy, run];
}
