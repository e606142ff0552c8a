/**
 * The place of the desktop update check and its install card, mounted once for the whole life of the page.
 * It draws nothing until the updater lands.
 */
export function AutoUpdateCheck() {
  return null;
}
