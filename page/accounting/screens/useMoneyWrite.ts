// One money write per press: the member's flag checked where the write is made, then what follows a
// success; a failure is logged under the screen's tag and told in the interface language. A delete asks
// first.
import { useOrganization } from '../../account/OrganizationProvider';
import { guardedMoneyWrite, moneyErrorText } from '../money-write-guard';
import { useSinglePress } from '../useSinglePress';
import { IncompleteSaveError } from '../../store/errors';
import { useMoneyTexts } from './moneyTexts';
import { confirmAction, noticeAction } from '../../shell/confirmAction';

type Failure = 'saveFailed' | 'deleteFailed';
type After = () => Promise<unknown> | void;
type Write = (what: string, failure: Failure, write: () => Promise<unknown>, after: After) => void;
type DeleteAsking = (question: string, what: string, remove: () => Promise<unknown>, after: After) => void;

export function useMoneyWrite(tag: string): [boolean, Write, DeleteAsking] {
  const { permissions } = useOrganization();
  const text = useMoneyTexts();
  const [busy, once] = useSinglePress();
  const run: Write = (what, failure, write, after) =>
    void once(async () => {
      try {
        await guardedMoneyWrite(permissions, write);
      } catch (error) {
        console.error(`${tag} Failed to ${what}:`, error);
        void noticeAction(moneyErrorText(error, text, failure));
        // Saved all the same: the screen shows the record, its missing step waits in the queue.
        if (!(error instanceof IncompleteSaveError)) return;
      }
      await after();
    });
  const removeAsking: DeleteAsking = (question, what, remove, after) =>
    void confirmAction(question, '').then((yes) => {
      if (yes) run(what, 'deleteFailed', remove, after);
    });
  return [busy, run, removeAsking];
}
