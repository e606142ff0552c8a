// Seam for the cloud engine: the storage manager makes its cloud adapter through this factory.
import { CloudDirectusAdapter } from '../cloud/CloudDirectusAdapter';
import type { StorageAdapter } from './operations';

export type CloudAdapterFactory = () => StorageAdapter;

export const createCloudAdapter: CloudAdapterFactory = () => new CloudDirectusAdapter() as unknown as StorageAdapter;
