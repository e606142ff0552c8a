export { InventoryView } from './InventoryView';
export { MovementsView } from './MovementsView';
export { WarehousesView } from './WarehousesView';
export { LocationsView } from './LocationsView';
export { TransfersView } from './TransfersView';
