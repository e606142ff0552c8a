import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { StartPage } from './shell/StartPage';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <StartPage />
  </StrictMode>,
);
