// Where the program plugs its business areas into the store layer: the file above the areas
// (page/shell/domainStores.ts) registers at start how each engine makes each area's store and who may make
// each write; the adapters read it here, so this layer imports no area. Made before a registration, an
// adapter fails at once rather than answering every operation as "not supported".
import type { CloudStoreFactory } from '../cloud/cloudStores';
import type { LocalCollectionStore } from '../local-collection-store';
import type { SqliteCollectionStore } from '../sqlite-collection-store';
import type { DomainFactories } from './local-adapter-base';
import type { DomainName } from './operations';

export interface DomainRegistration {
  sqlite: DomainFactories<SqliteCollectionStore>;
  local: DomainFactories<LocalCollectionStore>;
  cloud: Partial<Record<DomainName, CloudStoreFactory>>;
  /** Throws the refusal of a write the signed-in member may not make; every adapter asks before each write. */
  checkWrite(operation: string, args: readonly unknown[]): void;
  /** Run when a localStorage adapter starts (mends of data an earlier version stored). */
  startLocal(engine: LocalCollectionStore): void;
  /** SQL run each time the database file opens, after its schema (mends of data an earlier version stored). */
  openStatements(jsonField: (name: string) => string): string[];
  /** Figures the database keeps beside the records (tables and their triggers), when an area keeps any. */
  keptFigures?: KeptFigures;
}

/** Tables of figures kept beside the records: made at start, summed anew at start when not current and after a restore. */
export interface KeptFigures {
  /** Made at every start, before `readCurrent`. */
  base: readonly string[];
  /** Answers `current` 1 when the tables are as `atStart` would make them. */
  readCurrent(): string;
  atStart(): string[];
  rebuild(): string[];
}

let registered: DomainRegistration | undefined;

export function registerDomains(registration: DomainRegistration): void {
  registered = registration;
}

export function domainRegistration(): DomainRegistration {
  if (!registered) throw new Error('No business areas are registered with the store: import page/shell/domainStores first.');
  return registered;
}
