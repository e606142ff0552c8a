import { describe, expect, it } from 'vitest';
import { badgeColours } from './Badge';

describe('Badge colours', () => {
  it.each([
    ['error', 'danger'],
    ['primary', 'info'],
    ['secondary', 'neutral'],
    ['default', 'neutral'],
    ['outline', 'neutral'],
  ])('%s looks like %s', (alias, role) => {
    expect(badgeColours(alias)).toBe(badgeColours(role));
    expect(badgeColours(alias)).not.toBe('');
  });

  it('draws a variant outside the list without colours', () => {
    expect(badgeColours('purple')).toBe('');
    expect(badgeColours('constructor')).toBe('');
  });
});
