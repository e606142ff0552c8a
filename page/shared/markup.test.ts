import { describe, expect, it } from 'vitest';
import { escapeHtml, hexColorOr } from './markup';

describe('escapeHtml', () => {
  it.each([
    ['<img src=x onerror=alert(1)>', '&lt;img src=x onerror=alert(1)&gt;'],
    [`" onload="x' &amp;`, '&quot; onload=&quot;x&#39; &amp;amp;'],
    ['پیراهن مردانه', 'پیراهن مردانه'],
    [12.5, '12.5'],
    [null, ''],
    [undefined, ''],
  ])('%j becomes %j', (value, escaped) => {
    expect(escapeHtml(value)).toBe(escaped);
  });

  it('keeps an escaped value as plain text once parsed, between tags and inside an attribute', () => {
    const hostile = `"><script>alert(1)</script><b x='`;
    const box = document.createElement('div');
    box.innerHTML = `<span title="${escapeHtml(hostile)}">${escapeHtml(hostile)}</span>`;
    expect(box.querySelectorAll('script, b')).toHaveLength(0);
    expect(box.querySelector('span')!.textContent).toBe(hostile);
    expect(box.querySelector('span')!.getAttribute('title')).toBe(hostile);
  });
});

describe('hexColorOr', () => {
  it.each([
    ['#fff', '#fff'],
    [' #12AB34 ', '#12AB34'],
    ['red', '#000'],
    ['#12345', '#000'],
    ['#000;background:url(x)', '#000'],
    [undefined, '#000'],
  ])('%j gives %j', (value, colour) => {
    expect(hexColorOr(value, '#000')).toBe(colour);
  });
});
