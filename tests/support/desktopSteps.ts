// Steps the desktop tests share: scripts that look for and press page elements, fields filled the way
// React sees a user's typing, and a sign-in against a cloud service at a given address.
import type { Desktop } from './desktop';

export const present = (selector: string) => `return document.querySelector(${JSON.stringify(selector)}) !== null`;
export const click = (selector: string) => `document.querySelector(${JSON.stringify(selector)}).click()`;

/** Defines `type(field, value)` for the script that follows it: sets an input's or select's value and tells React. */
export const TYPE = `const type = (field, value) => {
  const proto = field instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, value);
  field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
};`;

/** Points the page at the cloud service, signs in on its form and waits for the application. */
export async function signInWithCloud(window: Desktop, cloudUrl: string, email: string, password: string): Promise<void> {
  await window.waitFor(present('input[type=email]'), 30_000);
  await window.execute(`localStorage.setItem('pelmora_cloud_url', arguments[0])`, cloudUrl);
  // A fresh start of the page, so the cloud client reads the address.
  await window.navigate(await window.currentUrl());
  await window.waitFor(present('form input[type=email]') + ` && document.querySelector('form input[type=password]') !== null`, 30_000);
  await window.execute(
    `${TYPE}
     type(document.querySelector('input[type=email]'), arguments[0]);
     type(document.querySelector('input[type=password]'), arguments[1]);
     document.querySelector('form button[type=submit]').click();`,
    email,
    password,
  );
  await window.waitFor(present('[data-testid=app-layout]'), 30_000);
}
