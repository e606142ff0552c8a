import { Component, type ErrorInfo, type ReactNode } from 'react';
import { House, RefreshCw, TriangleAlert } from 'lucide-react';
import { Button } from '../ui';

export interface ErrorBoundaryProps {
  onReset?: () => void;
  fallbackTitle?: string;
  children?: ReactNode;
}

interface ErrorBoundaryState {
  hasError: boolean;
  error: unknown;
}

const DEFAULT_TITLE = 'خطایی در نمایش این بخش رخ داد';
const EXPLANATION =
  'سامانه هنگام پردازش این صفحه با خطای پیش‌بینی‌نشده مواجه شد. می‌توانید با کلیک بر روی دکمه زیر صفحه را مجدداً بارگذاری کنید.';

function messageOf(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  return String(error);
}

/** Keeps a page that fails to draw from taking the whole application down. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { hasError: true, error };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[ErrorBoundary caught an error]:', error, info);
  }

  private readonly clear = () => this.setState({ hasError: false, error: null });

  private readonly goHome = () => {
    this.clear();
    try {
      if (window.location.hash) history.replaceState(history.state, '', window.location.pathname + window.location.search);
    } catch {
      window.location.hash = '';
    }
    this.props.onReset?.();
  };

  private readonly retry = () => {
    this.clear();
    this.props.onReset?.();
  };

  override render() {
    if (!this.state.hasError) return this.props.children;
    return (
      <div className="flex min-h-[60vh] items-center justify-center p-4" data-testid="error-card">
        <div className="w-full max-w-lg rounded-2xl border border-red-200 bg-white p-8 text-center shadow-sm dark:border-red-900/60 dark:bg-neutral-950">
          <TriangleAlert className="mx-auto h-12 w-12 text-red-500" aria-hidden="true" />
          <h2 className="mt-4 text-lg font-bold text-neutral-900 dark:text-neutral-100">{this.props.fallbackTitle || DEFAULT_TITLE}</h2>
          <p className="mt-2 text-sm text-neutral-600 dark:text-neutral-300">{EXPLANATION}</p>
          <pre dir="ltr" className="mt-4 max-h-32 overflow-auto rounded-lg bg-neutral-100 p-3 text-start font-mono text-xs text-red-700 dark:bg-neutral-900 dark:text-red-400">
            {messageOf(this.state.error)}
          </pre>
          <div className="mt-6 flex justify-center gap-2">
            <Button variant="outline" onClick={this.goHome} icon={<House className="h-4 w-4" aria-hidden="true" />}>
              بازگشت به پیشخوان
            </Button>
            <Button onClick={this.retry} icon={<RefreshCw className="h-4 w-4" aria-hidden="true" />}>
              تلاش مجدد
            </Button>
          </div>
        </div>
      </div>
    );
  }
}
