// The desktop update check and its install card, mounted once for the whole life of the page.
export { AutoUpdateCheck } from '../settings/updater/AutoUpdateCheck';
