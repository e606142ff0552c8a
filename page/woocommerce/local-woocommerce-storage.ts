// The WooCommerce store of a plain browser (and the cloud store's local copy), on the localStorage engine.
import type { LocalCollectionStore } from '../store/local-collection-store';
import { RecordWooCommerceStorage } from './record-woocommerce-storage';

export class LocalWooCommerceStorage extends RecordWooCommerceStorage {
  constructor(engine: LocalCollectionStore) {
    super(engine);
  }
}
