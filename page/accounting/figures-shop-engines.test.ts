// The figures of one shop made through the stores equal the figures computed by hand, in the SQLite,
// localStorage and cloud engines; raising a cost and applying a landed cost afterwards moves none of them.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine } from '../../tests/support/inventory-engines';
import { LANDED_COST, expectHandFigures, makeFiguresShop, raiseCosts } from '../../tests/support/figuresShop';
import { inTimeZone } from '../../tests/support/timeZone';
import { isDesktopHost } from '../store/host';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

const shop = useFakeShop();
let ORG = 5;

const ENGINES: Array<[string, () => Promise<InventoryEngine>]> = [
  ['SQLite', () => sqliteInventory(ORG)],
  ['localStorage', () => localInventory(ORG)],
  [
    'cloud',
    async () => {
      ORG = shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId).id;
      return cloudInventory(shop.fake, ORG);
    },
  ],
];

describe.each(ENGINES)('the hand-computed shop in the %s engine', (_name, make) => {
  inTimeZone('Asia/Tehran', -210);
  let engine: InventoryEngine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  it('has the hand figures, and keeps them when a cost is raised and a landed cost applied', async () => {
    const made = await makeFiguresShop(engine.adapter, ORG);
    await expectHandFigures(engine.adapter, ORG);
    await raiseCosts(engine.adapter, ORG, made);
    await expectHandFigures(engine.adapter, ORG, LANDED_COST);
  });
});
