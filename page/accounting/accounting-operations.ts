// Accounting: expenses, accounts, treasury, cheques, landed costs, tax, the journal and shifts: the
// operations every storage adapter offers for them. Optional members are the operations that not every
// adapter offers; callers test for them first.
import type { Page } from '../store/record-store';
import type { ListOptions, PageOptions, SummaryOperations } from '../store/adapter/operations';
import type { StoredRecord } from '../store/records';
import type { JournalAnswer } from './journal';

type R = StoredRecord;
type Id = unknown;

export interface AccountingOperations {
  /** SQLite adapter only. */
  getDefaultExpenseCategories?(organizationId: Id): Promise<R[]>;
  getExpenseCategories(options?: ListOptions): Promise<R[]>;
  saveExpenseCategory(category: R): Promise<R>;
  deleteExpenseCategory(id: Id): Promise<boolean>;
  getExpenses(options?: ListOptions): Promise<R[]>;
  /** Local adapters only. */
  getExpenseById?(id: Id): Promise<R | null>;
  saveExpense(expense: R): Promise<R>;
  deleteExpense(id: Id): Promise<boolean>;
  getPersonTransactions(options?: ListOptions): Promise<R[]>;
  /** Local adapters only. */
  getPersonTransactionById?(id: Id): Promise<R | null>;
  savePersonTransaction(entry: R): Promise<R>;
  deletePersonTransaction(id: Id): Promise<boolean>;
  /** Local adapters only. */
  getProfitAndLoss?(options?: ListOptions): Promise<R>;
  getProfitLossSummary(options?: ListOptions): Promise<R>;
  /** SQLite adapter only. */
  getDefaultFinancialAccounts?(organizationId: Id): Promise<R[]>;
  getFinancialAccounts(options?: ListOptions): Promise<R[]>;
  getFinancialAccountById(id: Id): Promise<R | null>;
  saveFinancialAccount(account: R): Promise<R>;
  deleteFinancialAccount(id: Id): Promise<boolean>;
  getTreasuryTransactions(options?: ListOptions): Promise<R[]>;
  saveTreasuryTransaction(transaction: R): Promise<R>;
  deleteTreasuryTransaction(id: Id): Promise<boolean>;
  getCheques(options?: ListOptions): Promise<R[]>;
  getChequeById(id: Id): Promise<R | null>;
  saveCheque(cheque: R): Promise<R>;
  deleteCheque(id: Id): Promise<boolean>;
  updateChequeStatus(chequeId: Id, status: string, targetAccountId?: Id): Promise<R>;
  getLandedCosts(options?: ListOptions): Promise<R[]>;
  getLandedCostById(id: Id): Promise<R | null>;
  saveLandedCost(landedCost: R, allocations?: R[], expense?: R | null): Promise<R>;
  deleteLandedCost(id: Id): Promise<boolean>;
  getLandedCostAllocations(landedCostId?: Id, options?: ListOptions): Promise<R[]>;
  saveLandedCostAllocation(allocation: R): Promise<R>;
  applyLandedCostToVariants(landedCostId: Id): Promise<{ updatedVariantsCount: number }>;
  getVatReport(query: { organizationId: Id; year: number; quarter: number }): Promise<R>;
  /** The sales, expenses and purchase invoices of a period for the journal, with the buyers they name. */
  getJournalSources(query: { organizationId?: Id; period?: string; calendar?: 'jalali' | 'gregorian' }): Promise<JournalAnswer>;
  getPosShifts(options?: ListOptions): Promise<R[]>;
  /** One page of shifts, newest first, filtered by status, warehouse, cashier and search text where they are stored. */
  getPosShiftPage(options: PageOptions): Promise<Page>;
  getActivePosShift(userId: Id, warehouseId: Id): Promise<R | null>;
  savePosShift(shift: R): Promise<R>;
  closePosShift(shiftId: Id, closingBalance: number, notes?: string): Promise<R>;
  deletePosShift(id: Id): Promise<boolean>;
}

/** An accounting store may also answer its paged lists itself (a faster path). */
export type AccountingStore = AccountingOperations & Partial<Pick<SummaryOperations, 'getPaginatedExpenses'>>;
