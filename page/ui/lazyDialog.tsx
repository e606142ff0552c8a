// A dialog whose code is fetched the first time it opens, so dialogs the shell always holds (profile,
// feedback) stay out of the first load. Once opened it stays mounted, closing as any dialog does.
import { lazy, Suspense, useState, type ComponentType, type JSX } from 'react';

export function lazyDialog<P extends { isOpen: boolean }>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  const Loaded = lazy(async () => ({ default: await load() }));
  return function LazyDialog(props: P) {
    const [opened, setOpened] = useState(props.isOpen);
    if (props.isOpen && !opened) setOpened(true);
    if (!opened) return null;
    return (
      <Suspense fallback={null}>
        <Loaded {...(props as P & JSX.IntrinsicAttributes)} />
      </Suspense>
    );
  };
}
