# The host's SQL commands answered on the system's SQLite library (the one the program links), for the
# benchmarks: one JSON request per line on stdin, one answer per line on stdout. Connection settings as
# the SQL plugin's: WAL, foreign keys, busy timeout, "$N" bound by name, a batch as one transaction.
import json
import os
import sqlite3
import sys

directory = sys.argv[1]
databases = {}


def connection(name):
    file = str(name).removeprefix('sqlite:')
    if file not in databases:
        db = sqlite3.connect(os.path.join(directory, file), isolation_level=None, timeout=5)
        db.execute('PRAGMA journal_mode=WAL')
        db.execute('PRAGMA foreign_keys=ON')
        databases[file] = db
    return databases[file]


def bound(values):
    return {str(i + 1): (int(v) if isinstance(v, bool) else v) for i, v in enumerate(values or [])}


def run(db, query, values):
    cursor = db.execute(query, bound(values))
    if cursor.description is None:
        return cursor, None
    names = [d[0] for d in cursor.description]
    return cursor, [dict(zip(names, row)) for row in cursor.fetchall()]


def answer(command, body):
    if command == 'plugin:sql|load':
        connection(body['db'])
        return body['db']
    db = connection(body['db'])
    if command == 'plugin:sql|select':
        cursor, rows = run(db, body['query'], body.get('values'))
        return rows if rows is not None else []
    if command == 'plugin:sql|execute':
        cursor, _ = run(db, body['query'], body.get('values'))
        return [cursor.rowcount, cursor.lastrowid or 0]
    if command == 'plugin:sql|execute_batch':
        # As the host does: a savepoint works alone and inside a transaction the page opened itself.
        db.execute('SAVEPOINT pelmora_batch')
        try:
            results = []
            query = None
            for statement in body.get('statements', []):
                # A statement without a text repeats the one before it, as the host takes it.
                query = statement.get('query', query)
                cursor, _ = run(db, query, statement.get('values'))
                results.append([cursor.rowcount, cursor.lastrowid or 0])
            db.execute('RELEASE pelmora_batch')
            return results
        except Exception:
            try:
                db.execute('ROLLBACK TO pelmora_batch')
                db.execute('RELEASE pelmora_batch')
            except Exception:
                pass  # SQLite may have undone it all already; the statement's own error is the one to report
            raise
    raise ValueError(f'unknown command {command}')


print(json.dumps({'version': sqlite3.sqlite_version}), flush=True)
for line in sys.stdin:
    request = json.loads(line)
    try:
        reply = {'ok': True, 'value': answer(request['command'], request['body'])}
    except Exception as error:  # the page sees SQLite's own error text
        reply = {'ok': False, 'value': str(error)}
    sys.stdout.write(json.dumps(reply, ensure_ascii=False) + '\n')
    sys.stdout.flush()
