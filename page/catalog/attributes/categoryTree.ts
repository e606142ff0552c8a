// The category tree. Parents come from `parent_id`; a file restored or synced from elsewhere may hold a
// category that is its own parent or a ring of parents, so every ring is cut at its first category in
// list order, which then stands at the top level. Nothing here can loop.
import { normalizeId, type StoredRecord } from '../../store/records';

export interface CategoryNode {
  category: StoredRecord;
  id: number;
  depth: number;
  children: CategoryNode[];
}

export interface CategoryTree {
  roots: CategoryNode[];
  /** Every category that has an id, by id, with its place in the tree (depth 0 when unreachable). */
  byId: Map<number, CategoryNode>;
}

const sortKey = (category: StoredRecord) => {
  const sort = Number(category.sort);
  return Number.isFinite(sort) ? sort : 0;
};

/** Parents after cutting rings: the stored parent, or none for a top-level or cut category. */
function parentsOf(categories: readonly StoredRecord[]): Map<number, number | undefined> {
  const parent = new Map<number, number | undefined>();
  for (const category of categories) {
    const id = normalizeId(category.id);
    if (id !== undefined && !parent.has(id)) parent.set(id, normalizeId(category.parent_id));
  }
  const settled = new Set<number>();
  for (const start of parent.keys()) {
    const path: number[] = [];
    let at: number | undefined = start;
    while (at !== undefined && parent.has(at) && !settled.has(at) && !path.includes(at)) {
      path.push(at);
      at = parent.get(at);
    }
    if (at !== undefined && path.includes(at)) {
      const ring = path.slice(path.indexOf(at));
      // The ring's first category in list order (map keys keep it) loses its parent.
      const first = [...parent.keys()].find((id) => ring.includes(id))!;
      parent.set(first, undefined);
    }
    for (const id of path) settled.add(id);
  }
  return parent;
}

/**
 * Builds the tree; each level ordered by `sort` (missing counts as 0), equal values in list order. The
 * choices of a select keep the list's order at every level (`inListOrder`).
 */
export function buildCategoryTree(categories: readonly StoredRecord[], { inListOrder = false } = {}): CategoryTree {
  const parent = parentsOf(categories);
  const byId = new Map<number, CategoryNode>();
  for (const category of categories) {
    const id = normalizeId(category.id);
    if (id !== undefined && !byId.has(id)) byId.set(id, { category, id, depth: 0, children: [] });
  }
  const roots: CategoryNode[] = [];
  // A parent that is not in the list (deleted) leaves the category out of the tree; it still heads its
  // own subtree for the search.
  const orphans: CategoryNode[] = [];
  for (const node of byId.values()) {
    const parentId = parent.get(node.id);
    if (parentId === undefined) roots.push(node);
    else if (byId.has(parentId)) byId.get(parentId)!.children.push(node);
    else orphans.push(node);
  }
  const order = (nodes: CategoryNode[], depth: number) => {
    if (!inListOrder) nodes.sort((a, b) => sortKey(a.category) - sortKey(b.category));
    for (const node of nodes) {
      node.depth = depth;
      order(node.children, depth + 1);
    }
  };
  order(roots, 0);
  order(orphans, 0);
  return { roots, byId };
}

/** Depth-first walk of the nodes and their subtrees. */
export function* walkTree(nodes: readonly CategoryNode[]): Generator<CategoryNode> {
  for (const node of nodes) {
    yield node;
    yield* walkTree(node.children);
  }
}

export interface ParentOption {
  value: number;
  label: string;
}

/** Parent choices in tree order, labelled by their path; the edited category and its subtree are left out. */
export function parentOptions(tree: CategoryTree, editingId?: number): ParentOption[] {
  const options: ParentOption[] = [];
  const visit = (nodes: readonly CategoryNode[], path: string[]) => {
    for (const node of nodes) {
      if (node.id === editingId) continue;
      const label = [...path, String(node.category.name ?? '')];
      options.push({ value: node.id, label: label.join(' > ') });
      visit(node.children, label);
    }
  };
  visit(tree.roots, []);
  return options;
}
