// Under WebDriver (navigator.webdriver) end-to-end tests open any route key, also one the sidebar does not
// offer, to check the guard. Nothing is exposed to an ordinary session.
import { useEffect } from 'react';
import type { Navigate } from './screen-contracts';

declare global {
  interface Window {
    __pelmoraShell?: { navigate: Navigate };
  }
}

export function useAutomationNavigation(navigate: Navigate): void {
  useEffect(() => {
    if (typeof navigator === 'undefined' || navigator.webdriver !== true) return;
    window.__pelmoraShell = { navigate };
    return () => {
      if (window.__pelmoraShell?.navigate === navigate) delete window.__pelmoraShell;
    };
  }, [navigate]);
}
