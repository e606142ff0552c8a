// The signed-in shell of the catalog screens on the device's own data. With "failVariantWrite=N" in the
// address, the engine refuses the N-th variant it is asked to write (once), inside the unit of work, as a
// full disk or a broken database would.
import type { RecordStore, UnitOfWork } from '../../store/record-store';
import { storageManager } from '../../store/storage';
import AttributeScreensFixture from '../attributes/AttributeScreens.fixture';

function refuseVariantWrite(nth: number): void {
  const engine = (storageManager.getAdapter() as unknown as { engine: RecordStore }).engine;
  const unitOfWork = engine.unitOfWork.bind(engine);
  let seen = 0;
  const failing = (unit: UnitOfWork): UnitOfWork =>
    new Proxy(unit, {
      get(target, name, receiver) {
        if (name === 'put') {
          return (collection: string, record: unknown) => {
            if (collection === 'product_variants' && ++seen === nth) throw new Error('disk full');
            return target.put(collection as never, record as never);
          };
        }
        const value = Reflect.get(target, name, receiver);
        return typeof value === 'function' ? value.bind(target) : value;
      },
    });
  engine.unitOfWork = ((work: (unit: UnitOfWork) => Promise<unknown>, outer?: UnitOfWork) =>
    outer ? work(outer) : unitOfWork((unit) => work(failing(unit)))) as RecordStore['unitOfWork'];
}

const nth = Number(new URLSearchParams(window.location.search).get('failVariantWrite'));
if (nth > 0) refuseVariantWrite(nth);

export default AttributeScreensFixture;
