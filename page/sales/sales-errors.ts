// Refusals of the sales store. The message is English for logs; the key names the translated text.
export type SalesRefusal = 'insufficientStock' | 'emptySale' | 'noWarehouse' | 'unknownOrder' | 'unknownStatus' | 'badLine' | 'unknownCustomer' | 'customerInUse' | 'notSettleable' | 'unknownAccount' | 'shiftsChanged';

const MESSAGES: Record<SalesRefusal, string> = {
  insufficientStock: 'A line asks for more than the warehouse holds',
  emptySale: 'A sale needs at least one line',
  noWarehouse: 'A sale needs a warehouse',
  unknownOrder: 'The order does not exist',
  unknownStatus: 'Unknown order status',
  badLine: 'A line needs a variant, a quantity above zero and a price not below zero',
  unknownCustomer: 'The customer does not exist',
  customerInUse: 'The customer has orders or ledger entries and cannot be deleted',
  notSettleable: 'Only a confirmed, processing or completed order can be settled',
  unknownAccount: 'The account the sale is paid into does not exist',
  shiftsChanged: 'A shift of the seller was opened or closed while the sale was made',
};

export interface ShortLine {
  variant_id: number;
  available: number;
  requested: number;
}

export class SalesError extends Error {
  override readonly name = 'SalesError';
  constructor(
    readonly key: SalesRefusal,
    readonly detail?: ShortLine,
  ) {
    super(MESSAGES[key]);
  }
}
