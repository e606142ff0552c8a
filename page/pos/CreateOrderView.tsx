// The till: the product grid beside the cart and checkout, which form one sale form. A scanner's bursts are
// read wherever the focus is not in a text field, also under the success dialog (the code goes into the new
// cart and the dialog stays open); F9 submits the sale.
import { memo, useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { useAuth } from '../account/AuthProvider';
import type { CreateOrderViewProps } from '../shell/screen-contracts';
import { useOrganization } from '../account/OrganizationProvider';
import { useMediaQuery } from '../ui/useMediaQuery';
import { OrderSuccessModal } from './OrderSuccessModal';
import { PosCart } from './PosCart';
import { PosCartBar, PosCartSheet } from './PosCartSheet';
import { PosCheckoutPanel } from './PosCheckoutPanel';
import { PosHeader } from './PosHeader';
import { PosProductGrid } from './PosProductGrid';
import { QuickCustomerModal } from './QuickCustomerModal';
import { ShiftDialog } from './ShiftDialog';
import { useScannerBursts } from './scanner-bursts';
import { useSaleEntry, type SaleEntry } from './useSaleEntry';
import { FullscreenPosTerminal, useTerminalState } from './terminal/FullscreenPosTerminal';

/** The cashier's name as the terminal shows it: first and last name, else the e-mail. */
function userNameOf(user: Record<string, unknown> | null | undefined): string | undefined {
  const name = [user?.first_name, user?.last_name].filter((part) => typeof part === 'string' && part.trim()).join(' ').trim();
  return name || (typeof user?.email === 'string' ? user.email : undefined);
}

interface TillLayoutProps {
  entry: SaleEntry;
  /** The full-screen terminal is over the till and shows the same sale. */
  covered: boolean;
  isWide: boolean;
  isSheetOpen: boolean;
  onOpenSheet: (open: boolean) => void;
  onCloseSheet: () => void;
  scanField: RefObject<HTMLInputElement | null>;
  onOpenShifts: () => void;
  onOpenTerminal: () => void;
}

// Under the terminal the till is not drawn again (nor does its grid read pages the terminal's tiles
// read too); it catches up with the sale when the terminal closes.
const TillLayout = memo(
  function TillLayout({ entry, isWide, isSheetOpen, onOpenSheet, onCloseSheet, scanField, onOpenShifts, onOpenTerminal }: TillLayoutProps) {
    const saleForm = (
      <form onSubmit={(e) => void entry.onSubmitOrder(e)} className="space-y-3" data-testid="pos-sale-form">
        <PosCart entry={entry} />
        <PosCheckoutPanel entry={entry} />
      </form>
    );
    return (
      <>
        <PosHeader entry={entry} onOpenShifts={onOpenShifts} onToggleFullscreenPos={onOpenTerminal} />
        {isWide ? (
          <div className="grid grid-cols-12 gap-3">
            <div className="col-span-7">
              <PosProductGrid entry={entry} inputRef={scanField} />
            </div>
            <div className="sticky top-3 col-span-5 self-start">{saleForm}</div>
          </div>
        ) : (
          <>
            <div className="pb-20">
              <PosProductGrid entry={entry} inputRef={scanField} />
            </div>
            <PosCartBar entry={entry} onOpen={() => onOpenSheet(true)} />
            <PosCartSheet entry={entry} isOpen={isSheetOpen} onClose={onCloseSheet}>
              {saleForm}
            </PosCartSheet>
          </>
        )}
      </>
    );
  },
  (_before, after) => after.covered,
);

export function CreateOrderView(_props: CreateOrderViewProps) {
  const entry = useSaleEntry();
  const { activeOrganization } = useOrganization();
  const scanField = useRef<HTMLInputElement>(null);
  const { user } = useAuth();
  const [isShiftOpen, setShiftOpen] = useState(false);
  // Narrower than 1024 px the cart and checkout live in a sheet opened from a bar at the bottom.
  const isWide = useMediaQuery('(min-width: 1024px)');
  const [isSheetOpen, setSheetOpen] = useState(false);
  const closeSheet = useCallback(() => setSheetOpen(false), []);
  const soldOrder = entry.lastSavedOrder?.order;
  useEffect(() => {
    if (soldOrder && soldOrder.id !== 0) setSheetOpen(false);
  }, [soldOrder]);
  const terminal = useTerminalState();
  const openShifts = useCallback(() => setShiftOpen(true), []);

  useEffect(() => {
    scanField.current?.focus();
  }, [entry.isLoading]);

  useScannerBursts((code) => void entry.scanCode(code));

  const submit = useRef(entry.onSubmitOrder);
  submit.current = entry.onSubmitOrder;
  // The terminal takes F9 itself while it is open.
  const dialogOpen = entry.isSuccessOpen || entry.isCustomerModalOpen || isShiftOpen || terminal.isOpen;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'F9' || dialogOpen) return;
      event.preventDefault();
      void submit.current({ preventDefault: () => undefined });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [dialogOpen]);

  return (
    <div className="space-y-3 p-3 sm:p-4" data-testid="pos-view">
      <TillLayout
        entry={entry}
        covered={terminal.isOpen}
        isWide={isWide}
        isSheetOpen={isSheetOpen}
        onOpenSheet={setSheetOpen}
        onCloseSheet={closeSheet}
        scanField={scanField}
        onOpenShifts={openShifts}
        onOpenTerminal={terminal.open}
      />
      {terminal.isOpen && <FullscreenPosTerminal entry={entry} terminal={terminal} onOpenShiftModal={() => setShiftOpen(true)} userName={userNameOf(user)} />}
      <OrderSuccessModal
        isOpen={entry.isSuccessOpen}
        onClose={() => {
          entry.closeSuccess();
          scanField.current?.focus();
        }}
        lastSavedOrder={entry.lastSavedOrder}
        receiptType={entry.receiptType}
        setReceiptType={entry.setReceiptType}
        organization={activeOrganization ?? null}
        organizationName={entry.organizationName}
      />
      <ShiftDialog
        isOpen={isShiftOpen}
        onClose={() => setShiftOpen(false)}
        entry={entry}
        organization={activeOrganization ?? null}
        userEmail={typeof user?.email === 'string' ? user.email : undefined}
        userName={typeof user?.first_name === 'string' && user.first_name ? user.first_name : undefined}
      />
      <QuickCustomerModal
        isOpen={entry.isCustomerModalOpen}
        onClose={() => entry.setCustomerModalOpen(false)}
        organizationId={entry.organizationId}
        permissions={entry.permissions}
        onCustomerCreated={entry.onCustomerCreated}
        showToast={entry.showToast}
      />
    </div>
  );
}
