export type AuthTab = 'login' | 'register';

/** The sign-in / registration switch both sign-in screens show; only the registration label differs. */
export function AuthTabs({ tab, registerLabel, onChoose }: { tab: AuthTab; registerLabel: string; onChoose: (tab: AuthTab) => void }) {
  const tabs: ReadonlyArray<[AuthTab, string]> = [
    ['login', 'ورود به حساب'],
    ['register', registerLabel],
  ];
  return (
    <div role="tablist" className="grid grid-cols-2 gap-1 rounded-full bg-neutral-100 p-1 text-sm dark:bg-neutral-900">
      {tabs.map(([key, label]) => (
        <button key={key} type="button" role="tab" aria-selected={tab === key} onClick={() => onChoose(key)} className={`rounded-full py-1.5 font-medium ${tab === key ? 'bg-white shadow-sm dark:bg-neutral-800' : 'text-neutral-500'}`}>
          {label}
        </button>
      ))}
    </div>
  );
}
