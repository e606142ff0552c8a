// Refusals of the production store. The message is English for logs; the key names the translated text.
export type ProductionRefusal =
  | 'unknownRecord'
  | 'badBomLine'
  | 'amountNotPositive'
  | 'noProduct'
  | 'settlementNeedsKey';

const MESSAGES: Record<ProductionRefusal, string> = {
  unknownRecord: 'The record does not exist in this organization',
  badBomLine: 'Every line of a bill of materials needs a material and a quantity not below zero',
  amountNotPositive: 'The amount must be above zero',
  noProduct: 'A production order or bill of materials needs a product',
  settlementNeedsKey: 'A settlement needs its key',
};

export class ProductionError extends Error {
  override readonly name = 'ProductionError';
  constructor(readonly key: ProductionRefusal) {
    super(MESSAGES[key]);
  }
}
