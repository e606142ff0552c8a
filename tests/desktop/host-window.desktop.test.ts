import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startDesktop, type Desktop } from '../support/desktop';

describe('the host window', () => {
  let desktop: Desktop;
  beforeAll(async () => {
    desktop = await startDesktop({ printToPdf: true });
    await desktop.waitFor(`return document.querySelector('[data-testid="start-page"]')`);
  });
  afterAll(async () => {
    await desktop?.quit();
  });

  it('shows the start page', async () => {
    expect(await desktop.currentUrl()).toBe('pelmora://app/index.html');
    console.log(await desktop.windowRect(), await desktop.execute('return [innerWidth, innerHeight]'));
    console.log(await desktop.invoke('plugin:app|version'));
    console.log(await desktop.invoke('nope'));
    console.log(await desktop.invoke('plugin:fs|size'));
    if (process.env.P) { console.log(await desktop.invoke('print_window')); console.log(await desktop.invoke('print_window')); await new Promise(r=>setTimeout(r,3000)); console.log(require('node:child_process').execSync('ls -la ' + desktop.pdfFolder).toString()); }
  });
});
