import { openSqlite } from './shop-storage';
import { QuotaStorage } from './quota-storage';
import { ACTIVE_ORG_KEY } from '../../page/store/records';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');
const { store, close } = await openSqlite('/tmp/speed21-db');
await store.init();
const db = (store as any).db;
const orig = db.select.bind(db);
db.select = (q: string, v: unknown[]) => { console.log('SQL', q, JSON.stringify(v)); return orig(q, v); };
const adapter = new SqliteStorageAdapter(store) as any;
for (const w of (process.env.WORDS ?? 'پ').split(',')) { console.log('== ' + w); await adapter.getPaginatedProducts({ organization_id: 1, page: 1, limit: 25, search: w }); }
close();
