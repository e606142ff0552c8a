import { describe, expect, it } from 'vitest';
import { restoreSpreadsheetText, safeSpreadsheetText } from './spreadsheetText';

describe('spreadsheet text', () => {
  it.each([
    ['=HYPERLINK("http://x")', `'=HYPERLINK("http://x")`],
    ['+98 912 000 0000', "'+98 912 000 0000"],
    ['-2+3', "'-2+3"],
    ['@SUM(A1)', "'@SUM(A1)"],
    ['\tcmd', "'\tcmd"],
    ['\rcmd', "'\rcmd"],
    ['-', '-'],
    ['پیراهن', 'پیراهن'],
    ['a=b', 'a=b'],
    ['', ''],
  ])('%j is written as %j and reads back unchanged', (text, written) => {
    expect(safeSpreadsheetText(text)).toBe(written);
    expect(restoreSpreadsheetText(written)).toBe(text);
  });

  it('keeps an apostrophe that does not guard a formula', () => {
    expect(restoreSpreadsheetText("'quoted")).toBe("'quoted");
  });
});
