import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { App } from './shell/App';
import { exposeStoreToAutomation } from './store/automation-hook';
import { exposePrintingToAutomation } from './printing/automation-hook';

// Made before anything is drawn: the storage manager starts opening the local database at once.
exposeStoreToAutomation();
exposePrintingToAutomation();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
