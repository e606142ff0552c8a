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
    [' =1', "' =1"],
    ['\u00A0\u00A0+SUM(A1)', "'\u00A0\u00A0+SUM(A1)"],
    ['＝1', "'＝1"],
    ['＋1', "'＋1"],
    ['－1', "'－1"],
    ['＠SUM(A1)', "'＠SUM(A1)"],
    ['-5', '-5'],
    ['-12.5', '-12.5'],
    ['-5 kg', "'-5 kg"],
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
