import { describe, expect, it } from 'vitest';
import { dialledNumber, readNumber, storedCode, type NumberReading, type NumberRules } from './numberEntry';

const number = (value: number): NumberReading => ({ kind: 'number', value });
const refused = (problem: 'unreadable' | 'notWhole' | 'negative' | 'tooLarge' = 'unreadable'): NumberReading => ({ kind: 'refused', problem });

describe('the one number reader', () => {
  it.each<[string, NumberRules, NumberReading]>([
    // digit sets
    ['۱۲۳', {}, number(123)],
    ['١٢٣', {}, number(123)],
    ['۱2٣', {}, number(123)],
    // decimal marks
    ['۱۲٫۵', {}, number(12.5)],
    ['12.5', {}, number(12.5)],
    // a slash writes a fraction or a date, not a decimal
    ['1/2', {}, refused()],
    ['۲/۵', {}, refused()],
    // grouping only where it groups
    ['۱٬۲۰۰٬۰۰۰', {}, number(1_200_000)],
    ['1,300,000.25', {}, number(1_300_000.25)],
    ['۱ ۲۰۰', {}, number(1200)],
    ['۱۲,۵', {}, refused()],
    ['۱,۰', {}, refused()],
    ['12,5', {}, refused()],
    ['1,2345', {}, refused()],
    [',100', {}, refused()],
    // signs
    ['-500', {}, number(-500)],
    ['−۴', {}, number(-4)],
    ['+7', {}, number(7)],
    ['-500', { notNegative: true }, refused('negative')],
    ['-0', { notNegative: true }, number(0)],
    ['--5', {}, refused()],
    // forms a programmer's parser reads and a shop does not mean
    ['1e3', {}, refused()],
    ['۱e۳', {}, refused()],
    ['0x10', {}, refused()],
    ['0b11', {}, refused()],
    ['Infinity', {}, refused()],
    ['NaN', {}, refused()],
    // the ceiling of every amount
    ['1000000000000000', {}, number(1e15)],
    ['999999999999999999999', {}, refused('tooLarge')],
    ['-۱۰۰۰۰۰۰۰۰۰۰۰۰۰۰۰۱', {}, refused('tooLarge')],
    // whole numbers
    ['۲٫۵', { whole: true }, refused('notWhole')],
    ['۳', { whole: true }, number(3)],
    // junk
    ['abc', {}, refused()],
    ['۱۲abc', {}, refused()],
    ['1.2.3', {}, refused()],
    ['.', {}, refused()],
    ['5 kg', {}, refused()],
    // nothing typed
    ['', {}, { kind: 'empty' }],
    ['   ', {}, { kind: 'empty' }],
  ])('reads %j (%j) as %j', (typed, rules, expected) => {
    expect(readNumber(typed, rules)).toEqual(expected);
  });
});

describe('codes and phone numbers as stored and dialled', () => {
  it.each([
    // typed, stored, dialled
    ['  LOC-۱۲۳۴ ', 'LOC-1234', '1234'],
    ['۰۹۱۲ ۳۴۵ ٦٧٨٩', '0912 345 6789', '09123456789'],
    ['+۹۸ ۹۱۲-۳۴۵-۶۷۸۹', '+98 912-345-6789', '+989123456789'],
    ['', '', ''],
  ])('%j is stored as %j and dialled as %j', (typed, stored, dialled) => {
    expect(storedCode(typed)).toBe(stored);
    expect(dialledNumber(typed)).toBe(dialled);
  });
});
