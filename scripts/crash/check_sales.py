#!/usr/bin/env python3
"""Checks the sales a killed program left in its database.

  check_sales.py <pelmora.db> <acknowledged.json> <start stock per variant>

Prints one JSON line: acknowledged sales missing or not whole (lost), stored sales not whole or records
booked under an order that is gone (partial), and variants whose stock is not the start minus the sales.
"""
import json
import sqlite3
import sys

LINES = 3

db = sqlite3.connect(sys.argv[1])
acknowledged = set(json.load(open(sys.argv[2])))
start = int(sys.argv[3])


def rows(table):
    try:
        return [json.loads(d) for (d,) in db.execute(f"SELECT data FROM {table}")]
    except sqlite3.OperationalError:
        return []


def key(value):
    return str(value) if value is not None else ""


orders = [o for o in rows("orders") if str(o.get("sale_key", "")).startswith("crash-")]
ids = {key(o["id"]) for o in orders}
lines, movements, deposits, entries = {}, {}, {}, {}
for line in rows("order_items"):
    lines.setdefault(key(line.get("order_id")), []).append(line)
for table, into in (("inventory_movements", movements), ("treasury_transactions", deposits), ("person_transactions", entries)):
    for record in rows(table):
        if record.get("reference_type") == "order":
            into.setdefault(key(record.get("reference_id")), []).append(record)


def whole(order):
    own = key(order["id"])
    paid = order.get("payment_status") == "paid"
    named = order.get("customer_id") not in (None, "", 0)
    return (
        len(lines.get(own, [])) == LINES
        and len([m for m in movements.get(own, []) if m.get("type") == "sale"]) == LINES
        and len(deposits.get(own, [])) == (1 if paid else 0)
        and len(entries.get(own, [])) == ((2 if paid else 1) if named else 0)
    )


by_key = {}
for order in orders:
    by_key.setdefault(order["sale_key"], []).append(order)
lost = sorted(k for k in acknowledged if len(by_key.get(k, [])) != 1 or not whole(by_key[k][0]))
partial = [o["id"] for o in orders if not whole(o)]
partial += [f"{name} of order {ref}" for name, kept in (("movement", movements), ("deposit", deposits), ("entry", entries)) for ref in kept if ref not in ids and kept[ref]]
partial += [f"lines of order {ref}" for ref in lines if ref not in ids]
doubled = [k for k, found in by_key.items() if len(found) > 1]

sold = {}
for order in orders:
    for line in lines.get(key(order["id"]), []):
        sold[int(line["variant_id"])] = sold.get(int(line["variant_id"]), 0) + float(line["quantity"])
mismatches = []
for item in rows("inventory_items"):
    variant = int(item.get("variant_id", 0))
    if int(item.get("warehouse_id", 0)) != 1 or not 1 <= variant <= 5:
        continue
    if float(item.get("quantity", 0)) != start - sold.get(variant, 0):
        mismatches.append(variant)
print(json.dumps({"orders": len(orders), "lost": lost, "partial": partial + doubled, "mismatches": mismatches}))
