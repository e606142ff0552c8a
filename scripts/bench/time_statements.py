# Times statements one by one on the system's SQLite (the program's library and connection settings): a
# JSON list of {label, query, values} on stdin. Prints the median of three runs per statement, and its plan
# when asked.
import json
import re
import sqlite3
import statistics
import sys
import time

database, plans = sys.argv[1], sys.argv[2] == '1'
db = sqlite3.connect(database, isolation_level=None)
db.execute('PRAGMA journal_mode=WAL')


def bound(values):
    return {str(i + 1): v for i, v in enumerate(values)}


def timed(query, values):
    times = []
    rows = 0
    for _ in range(3):
        start = time.perf_counter()
        rows = len(db.execute(query, bound(values)).fetchall())
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times), rows


for statement in json.load(sys.stdin):
    query, values = statement['query'], statement['values']
    ms, rows = timed(query, values)
    short = re.sub(r'\s+', ' ', query)[:150]
    print(f"{statement['label']:<32} {ms:9.1f} ms {rows:7d} rows  {short}")
    if plans:
        for row in db.execute('EXPLAIN QUERY PLAN ' + query, bound(values)).fetchall()[:40]:
            print('      ', row[3])
