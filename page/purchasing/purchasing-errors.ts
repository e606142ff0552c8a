// Refusals of the procurement store. The message is English for logs; the key names the translated text.
export type PurchasingRefusal = 'unknownRecord' | 'badLine' | 'supplierInUse' | 'mixedLines';

const MESSAGES: Record<PurchasingRefusal, string> = {
  unknownRecord: 'The record does not exist in this organization',
  badLine: 'Every line needs a variant or a raw material and a quantity above zero',
  supplierInUse: 'The supplier has purchase orders or ledger entries and cannot be deleted',
  mixedLines: 'The lines of a purchase order name either variants or raw materials, as its type says',
};

export class PurchasingError extends Error {
  override readonly name = 'PurchasingError';
  constructor(readonly key: PurchasingRefusal) {
    super(MESSAGES[key]);
  }
}
