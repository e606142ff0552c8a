// Tests make storage adapters as the program does: with its business areas registered first (page/main.tsx).
import '../../page/shell/domainStores';
