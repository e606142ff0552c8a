#!/usr/bin/env python3
"""Prints the records of the named collections of a program's database as one JSON object.

  dump_records.py <pelmora.db> <collection> [<collection> …]
"""
import json
import sqlite3
import sys

db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
out = {}
for table in sys.argv[2:]:
    try:
        out[table] = [json.loads(data) for (data,) in db.execute(f'SELECT data FROM "{table}"')]
    except sqlite3.OperationalError:
        out[table] = []
print(json.dumps(out))
