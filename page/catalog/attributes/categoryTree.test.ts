import { describe, expect, it } from 'vitest';
import { buildCategoryTree, parentOptions, walkTree, type CategoryNode } from './categoryTree';

const cat = (id: number, name: string, parent_id?: unknown, sort?: number) => ({ id, name, parent_id, sort });
const names = (nodes: Iterable<CategoryNode>) => [...nodes].map((n) => `${'-'.repeat(n.depth)}${String(n.category.name)}`);

describe('the category tree', () => {
  it('orders each level by sort, a missing sort as 0, ties in list order', () => {
    const tree = buildCategoryTree([cat(1, 'B', null, 2), cat(2, 'A', null, 1), cat(3, 'C'), cat(4, 'A2', 2, 5), cat(5, 'A1', { id: 2 }, 0)]);
    expect(names(walkTree(tree.roots))).toEqual(['C', 'A', '-A1', '-A2', 'B']);
  });

  it('keeps the list\'s order at every level for the choices of a select, labelled by path', () => {
    const list = [cat(1, 'B', null, 2), cat(2, 'A', null, 1), cat(3, 'C'), cat(4, 'A2', 2, 5), cat(5, 'A1', { id: 2 }, 0)];
    const tree = buildCategoryTree(list, { inListOrder: true });
    expect(names(walkTree(tree.roots))).toEqual(['B', 'A', '-A2', '-A1', 'C']);
    expect(parentOptions(tree).map((o) => o.label)).toEqual(['B', 'A', 'A > A2', 'A > A1', 'C']);
  });

  it('leaves the children of a deleted parent out of the tree but keeps them findable', () => {
    const tree = buildCategoryTree([cat(1, 'Top'), cat(2, 'Orphan', 99), cat(3, 'Under orphan', 2)]);
    expect(names(walkTree(tree.roots))).toEqual(['Top']);
    expect(names(walkTree([tree.byId.get(2)!]))).toEqual(['Orphan', '-Under orphan']);
  });

  it.each([
    ['a self-parent', [cat(1, 'Self', 1), cat(2, 'Child', 1)], ['Self', '-Child']],
    ['a ring of two', [cat(1, 'A', 2), cat(2, 'B', 1)], ['A', '-B']],
    ['a ring of three below a branch', [cat(5, 'Hang', 3), cat(3, 'C', 4), cat(4, 'D', 6), cat(6, 'E', 3)], ['C', '-Hang', '-E', '--D']],
  ])('cuts %s at its first category in list order, so nothing loops', (_case, categories, expected) => {
    const tree = buildCategoryTree(categories);
    expect(names(walkTree(tree.roots))).toEqual(expected);
  });

  it('offers parents by path and never the edited category or anything below it', () => {
    const tree = buildCategoryTree([cat(1, 'Men'), cat(2, 'Jackets', 1), cat(3, 'Winter', 2), cat(4, 'Women')]);
    expect(parentOptions(tree).map((o) => o.label)).toEqual(['Men', 'Men > Jackets', 'Men > Jackets > Winter', 'Women']);
    expect(parentOptions(tree, 2).map((o) => o.value)).toEqual([1, 4]);
  });
});
