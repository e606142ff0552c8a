import { useMediaQuery } from '../ui/useMediaQuery';

/** Below 1024 pixels the sidebar becomes a drawer and the header offers its menu button. */
export function useNarrowWindow(): boolean {
  return useMediaQuery('(max-width: 1023.98px)');
}
