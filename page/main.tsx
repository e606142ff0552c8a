import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import './shell/domainStores';
import { App } from './shell/App';
import { exposeStoreToAutomation } from './shell/automation-hook';

// Made before anything is drawn: the storage manager starts opening the local database at once.
exposeStoreToAutomation();
// Printing for end-to-end tests is loaded only under WebDriver, so an ordinary start never downloads it.
if (navigator.webdriver === true) void import('./printing/automation-hook').then((m) => m.exposePrintingToAutomation());

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
