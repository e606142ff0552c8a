#!/usr/bin/env node
// Starts the WooCommerce double by hand: node tests/woocommerce-double/cli.mjs [--port 8066] [--key k] [--secret s]
import { parseArgs } from 'node:util';
import { startWooDouble } from './server.mjs';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '8066' },
    key: { type: 'string', default: 'ck_test_key' },
    secret: { type: 'string', default: 'cs_test_secret' },
  },
});

const { url, control } = await startWooDouble({ port: Number(values.port), key: values.key, secret: values.secret });
control.addProduct({ name: 'پیراهن مردانه', sku: 'SHIRT', regular_price: '450000', variations_data: [
  { sku: 'SHIRT-M-BLUE', regular_price: '450000', manage_stock: true, stock_quantity: 0 },
  { sku: 'SHIRT-L-BLUE', regular_price: '450000', manage_stock: true, stock_quantity: 0 },
] });
control.addProduct({ name: 'شال', sku: 'SCARF', regular_price: '120000', manage_stock: true, stock_quantity: 0 });
control.addOrder({ status: 'processing', line_items: [{ sku: 'SHIRT-M-BLUE', name: 'پیراهن مردانه - M', quantity: 1, price: 450000 }] });
console.log(`WooCommerce double on ${url} (REST API ${url}/wp-json/wc/v3)`);
console.log(`Consumer key ${values.key}, consumer secret ${values.secret}`);
