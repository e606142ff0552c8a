import { describe, expect, it } from 'vitest';
import { groupWhileTyping, type TypingStep } from './numberTyping';

/** One change: the text before and after, with "|" where the caret is after it. */
function step(before: string, afterWithCaret: string, persian: boolean, extra: Partial<TypingStep> = {}) {
  const caret = afterWithCaret.indexOf('|');
  const after = afterWithCaret.replace('|', '');
  const answer = groupWhileTyping({ before, beforeIsOwn: true, after, caret, persian, ...extra });
  return answer && `${answer.text.slice(0, answer.caret)}|${answer.text.slice(answer.caret)}`;
}

describe('grouping a number field while it is typed', () => {
  it.each([
    // before, after the key (| = caret), Persian?, shown with the caret
    ['۴۵۰۰۰۰۰', '۴۵۰۰۰۰۰۰|', true, '۴۵٬۰۰۰٬۰۰۰|'],
    ['4,500,000', '4,500,0000|', false, '45,000,000|'],
    ['', '٤|', false, '4|'],
    ['۴٬۵۰۰', '۴|۴٬۵۰۰', true, '۴|۴٬۵۰۰'],
    ['۱۲۳', '۱۰|۲۳', true, '۱٬۰|۲۳'],
    // a digit typed in the middle keeps the caret after it
    ['1,234', '1,29|34', false, '12,9|34'],
    // deleting a mark of the field's deletes the digit before it (Backspace) or after it (Delete)
    ['1,234', '1|234', false, '|234'],
    ['1,234,567', '1,234|567', false, '123|,567'],
    ['4,500', '4|500', false, '4|00', { inputType: 'deleteContentForward' }],
    ['12,345', '12,45|', false, '1,245|'],
    // a decimal mark waits for its digits, in the language's own mark
    ['1,234', '1,234.|', true, '۱٬۲۳۴٫|'],
    ['۱٬۲۳۴٫', '۱٬۲۳۴٫۵|', false, '1,234.5|'],
    ['', '-12000|', false, null],
  ] as const)('%s then %s (Persian: %s) shows %s', (before, after, persian, shown, extra: Partial<TypingStep> = {}) => {
    const rules = String(after).startsWith('-') ? { notNegative: true } : {};
    expect(step(before, after, persian, { rules, ...extra })).toBe(shown);
  });

  it.each([
    // what the user typed or pasted that is not one number stays exactly as it is
    ['', '12,5|', { beforeIsOwn: true }],
    ['', '۱٫۲۵۰٫۰۰۰|', { beforeIsOwn: true }],
    ['12,5', '12,50|', { beforeIsOwn: false }],
    ['', '12abc|', { beforeIsOwn: true }],
    ['', '2.5|', { beforeIsOwn: true, rules: { whole: true } }],
    ['', '-500|', { beforeIsOwn: true, rules: { notNegative: true } }],
  ] as const)('leaves %s → %s as typed', (before, after, extra) => {
    expect(step(before, after, false, extra as Partial<TypingStep>)).toBeNull();
  });

  it('takes a pasted grouped amount in either digit set and groups it the field\'s way', () => {
    expect(step('', '۱٬۳۰۰٬۰۰۰|', false, { inputType: 'insertFromPaste' })).toBe('1,300,000|');
    expect(step('', '1 300 000|', true, { inputType: 'insertFromPaste' })).toBe('۱٬۳۰۰٬۰۰۰|');
    expect(step('', '٢٤٥٠٠٠٠|', true, { inputType: 'insertFromPaste' })).toBe('۲٬۴۵۰٬۰۰۰|');
  });
});
