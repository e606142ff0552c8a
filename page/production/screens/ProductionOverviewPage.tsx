// The production overview: four figures, links to the working pages and the latest work orders.
import { useEffect, useState } from 'react';
import { AlertTriangle, ClipboardList, FileText, Layers, Plus, Scissors, Shirt, Wallet } from 'lucide-react';
import { storageManager } from '../../store/storage';
import type { StoredRecord } from '../../store/records';
import { Button, Card, DataTable, PageHeader } from '../../ui';
import { Figure, OrderStatusBadge, useMoney, WriteError } from './productionParts';
import { useProductionTexts } from './productionTexts';

type R = StoredRecord;
const EMPTY = { active_orders: 0, short_materials: 0, contractor_claims: 0, completed_pieces: 0 };

export function ProductionOverviewPage({ onOpen }: { onOpen: (route: string) => void }) {
  const text = useProductionTexts();
  const { money, digits } = useMoney();
  const [figures, setFigures] = useState<R>(EMPTY);
  const [latest, setLatest] = useState<R[]>([]);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let current = true;
    const adapter = storageManager.getAdapter();
    Promise.all([adapter.getProductionFigures(), adapter.getPaginatedProductionOrders({ page: 1, limit: 5 })])
      .then(([found, page]) => {
        if (!current) return;
        setFigures(found ?? EMPTY);
        setLatest(page?.items ?? []);
      })
      .catch((error: unknown) => {
        console.error('Error loading production overview data:', error);
        if (current) setFailed(true);
      })
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, []);

  const links = [
    { title: text('linkOrders'), body: text('linkOrdersText'), route: 'production/orders', icon: <Scissors className="h-5 w-5" /> },
    { title: text('linkMaterials'), body: text('linkMaterialsText'), route: 'production/materials', icon: <Layers className="h-5 w-5" /> },
    { title: text('linkBoms'), body: text('linkBomsText'), route: 'production/boms', icon: <FileText className="h-5 w-5" /> },
  ];

  return (
    <div data-testid="production-overview">
      <PageHeader title={text('overviewTitle')} subtitle={text('overviewSubtitle')} />
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <Figure icon={<ClipboardList className="h-4 w-4" />} label={text('figActive')} value={digits(figures.active_orders)} unit={text('figActiveUnit')} />
        <Figure icon={<AlertTriangle className="h-4 w-4" />} label={text('figShort')} value={digits(figures.short_materials)} unit={text('figShortUnit')} tone="text-red-600 dark:text-red-400" />
        <Figure icon={<Wallet className="h-4 w-4" />} label={text('figClaims')} value={money(figures.contractor_claims)} />
        <Figure icon={<Shirt className="h-4 w-4" />} label={text('figCompleted')} value={digits(figures.completed_pieces)} unit={text('figCompletedUnit')} />
      </div>
      <div className="mt-6 grid gap-4 md:grid-cols-3">
        {links.map((link) => (
          <Card key={link.route} onClick={() => onOpen(link.route)} className="transition hover:border-neutral-400 dark:hover:border-neutral-600">
            <div className="flex items-center gap-2 font-semibold text-neutral-900 dark:text-neutral-100">
              {link.icon}
              {link.title}
            </div>
            <p className="mt-2 text-sm text-neutral-500 dark:text-neutral-400">{link.body}</p>
          </Card>
        ))}
      </div>
      <div className="mt-6">
        <Card
          title={text('latestOrders')}
          action={
            <Button size="sm" variant="outline" onClick={() => onOpen('production/orders')}>
              {text('allOrders')}
            </Button>
          }
        >
          <WriteError message={failed ? text('loadFailed') : null} />
          {loading ? (
            <p className="py-8 text-center text-sm text-neutral-500">{text('loadingOverview')}</p>
          ) : latest.length === 0 ? (
            <div className="flex flex-col items-center gap-3 py-8 text-sm text-neutral-500">
              <p>{text('noOrdersYet')}</p>
              <Button icon={<Plus className="h-4 w-4" />} onClick={() => onOpen('production/orders')}>
                {text('firstOrder')}
              </Button>
            </div>
          ) : (
            <DataTable
              data={latest}
              keyExtractor={(row) => String(row.id)}
              columns={[
                { key: 'number', header: text('colOrderNumber'), render: (o) => <span dir="ltr">{String(o.order_number ?? '')}</span> },
                { key: 'product', header: text('colProduct'), render: (o) => String(o.product_name || text('productCode', { id: String(o.product_id ?? '') })) },
                { key: 'run', header: text('colRun'), render: (o) => digits(o.total_quantity) },
                { key: 'status', header: text('colStatus'), render: (o) => <OrderStatusBadge status={o.status} /> },
                { key: 'cost', header: text('colEstimatedCost'), render: (o) => money((Number(o.estimated_unit_cost) || 0) * (Number(o.total_quantity) || 0)) },
              ]}
            />
          )}
        </Card>
      </div>
    </div>
  );
}
