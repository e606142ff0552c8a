// The header of the treasury pages: an icon beside the title, the subtitle, a refresh button (off while
// loading) and the page's own buttons after it.
import type { ReactNode } from 'react';
import { RefreshCw } from 'lucide-react';
import { Button, PageHeader } from '../../ui';
import { IconTitle, type TitleIcon } from './MoneyParts';
import { useTreasuryTexts } from './treasuryTexts';

export interface TreasuryHeaderProps {
  icon: TitleIcon;
  title: string;
  subtitle: string;
  loading: boolean;
  onRefresh: () => void;
  /** The page's write buttons; left out for a member who may not write. */
  children?: ReactNode;
}

export function TreasuryHeader({ icon, title, subtitle, loading, onRefresh, children }: TreasuryHeaderProps) {
  const tt = useTreasuryTexts();
  return (
    <PageHeader
      title={<IconTitle icon={icon} title={title} />}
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
