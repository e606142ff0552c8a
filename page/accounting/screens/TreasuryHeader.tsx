// The header of the treasury pages: an icon beside the title, the subtitle, a refresh button (off while
// loading) and the page's own buttons after it.
import type { ComponentType, ReactNode } from 'react';
import { RefreshCw } from 'lucide-react';
import { Button, PageHeader } from '../../ui';
import { useTreasuryTexts } from './treasuryTexts';

export interface TreasuryHeaderProps {
  icon: ComponentType<{ className?: string; 'aria-hidden'?: boolean | 'true' }>;
  title: string;
  subtitle: string;
  loading: boolean;
  onRefresh: () => void;
  /** The page's write buttons; left out for a member who may not write. */
  children?: ReactNode;
}

export function TreasuryHeader({ icon: Icon, title, subtitle, loading, onRefresh, children }: TreasuryHeaderProps) {
  const tt = useTreasuryTexts();
  return (
    <PageHeader
      title={
        <span className="flex items-center gap-2">
          <Icon className="h-6 w-6" aria-hidden="true" />
          {title}
        </span>
      }
      subtitle={subtitle}
      actions={
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" icon={<RefreshCw className="h-4 w-4" />} disabled={loading} onClick={onRefresh}>
            {tt('refresh')}
          </Button>
          {children}
        </div>
      }
    />
  );
}
