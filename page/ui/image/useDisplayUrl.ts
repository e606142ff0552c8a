import { useEffect, useState } from 'react';
import { mediaManager } from '../../store/media/MediaManager';

// The address to draw for a media reference: what the media store knows at once, then its best answer.
// A late answer for a reference that is no longer shown is dropped.
export function useDisplayUrl(reference: string | null): [string, (url: string) => void] {
  const [url, setUrl] = useState(() => (reference ? mediaManager.getDisplayUrlSync(reference) : ''));

  useEffect(() => {
    if (!reference) {
      setUrl('');
      return;
    }
    setUrl(mediaManager.getDisplayUrlSync(reference));
    let current = true;
    mediaManager
      .getDisplayUrl(reference)
      .then((found) => {
        if (current && found) setUrl(found);
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [reference]);

  return [url, setUrl];
}
