// A money page's read of its organization's records: loading while it reads, again whenever the
// organization changes; a failed read is logged under the page's words and the last records stay.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { StorageAdapter } from '../../store/adapter/operations';
import { storageManager } from '../../store/storage';

export type OrgRead = (adapter: StorageAdapter, options: { organization_id: number }) => Promise<void>;

export function useOrgLoad(orgId: number | undefined, failure: string, read: OrgRead): [loading: boolean, load: () => Promise<void>] {
  const [loading, setLoading] = useState(true);
  // The latest read, so the load keeps one identity per organization.
  const latest = useRef(read);
  latest.current = read;

  const load = useCallback(async () => {
    if (orgId === undefined) return;
    setLoading(true);
    try {
      await latest.current(storageManager.getAdapter(), { organization_id: orgId });
    } catch (error) {
      console.error(failure, error);
    } finally {
      setLoading(false);
    }
  }, [orgId, failure]);

  useEffect(() => {
    void load();
  }, [load]);

  return [loading, load];
}
