import { describe, expect, it } from 'vitest';
import { parseCsv } from './workbook/csvText';
import { csvFileName, csvText } from './csv';

describe('csvText', () => {
  const text = csvText(
    ['نام', 'مبلغ'],
    [
      ['پیراهن "آبی"', 150000],
      ['=HYPERLINK("http://x")', -2.5],
      ['line\nbreak, comma', null],
      [undefined, Number.NaN],
    ],
  );

  it('starts with the byte-order mark and ends every line with a line feed', () => {
    expect(text.startsWith('\uFEFF"نام","مبلغ"\n')).toBe(true);
    expect(text.endsWith('\n')).toBe(true);
    expect(text).not.toContain('\r');
  });

  it('quotes texts, doubles inner quotes, guards formulas and writes numbers bare', () => {
    expect(text).toContain('"پیراهن ""آبی""",150000\n');
    expect(text).toContain(`"'=HYPERLINK(""http://x"")",-2.5\n`);
  });

  it('reads back as the same cells through a CSV reader', () => {
    expect(parseCsv(text)).toEqual([
      ['نام', 'مبلغ'],
      ['پیراهن "آبی"', '150000'],
      [`'=HYPERLINK("http://x")`, '-2.5'],
      ['line\nbreak, comma', ''],
      ['', ''],
    ]);
  });
});

it('names the file after the current UTC day', () => {
  expect(csvFileName('pelmora_vat_', new Date('2024-03-20T23:30:00-05:00'))).toBe('pelmora_vat_2024-03-21.csv');
});
