// How the cloud adapter makes the store of a business area (registered in page/shell/domainStores.ts).
// An area without one has its operations answered from the local copy.
import type { DomainName } from '../adapter/operations';
import type { CloudStorageBase } from './CloudStorageBase';

/** `storeOf` gives another business area's store, for a store whose writes book through it. */
export type CloudStoreFactory = (base: CloudStorageBase, storeOf: (domain: DomainName) => Promise<object | undefined>) => object | Promise<object>;
