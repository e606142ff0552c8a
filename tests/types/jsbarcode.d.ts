// The reference encoder of the jsbarcode package, used only by tests.
declare module 'jsbarcode/bin/barcodes/CODE128/CODE128B.js' {
  const CODE128B: new (data: string, options: object) => { encode(): { data: string } };
  export default CODE128B;
}
