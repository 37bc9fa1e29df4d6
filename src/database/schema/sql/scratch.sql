-- Work tables of the empty scratch database that the program copies into each user's
-- data folder. They hold rows only while a window or a printout works with them.
--
-- Statements end with ";" at the end of a line; "--" starts a comment line.

-- The issue tab's edited items, with the fields the issue window exposes (no issue mark:
-- the issue tab's items never carry one). Amounts keep four decimals.
CREATE TABLE POZYCJE (
    LP INTEGER NOT NULL,
    NAZWA VARCHAR(1000),
    ILOSC DOUBLE PRECISION,
    VAT VARCHAR(10),
    JM VARCHAR(10),
    NETTO_JEDN NUMERIC(18,4),
    NETTO NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    BRUTTO_JEDN NUMERIC(18,4),
    PKWIU VARCHAR(20),
    KLASA VARCHAR(10),
    RABATPR NUMERIC(18,4),
    RABATOLD NUMERIC(18,4),
    KODTARYFY VARCHAR(20),
    KRAJ VARCHAR(20),
    IDENT VARCHAR(100),
    OPIS VARCHAR(1000),
    NETTOPR NUMERIC(18,4),
    CODE VARCHAR(100)
);

-- Per-rate VAT summary of a document printout.
CREATE TABLE STAWKIVAT (
    VAT VARCHAR(5),
    KWOTAVAT NUMERIC(18,4),
    NETTO NUMERIC(18,4),
    BRUTTO NUMERIC(18,4)
);

-- The advance paid on a legacy advance invoice, split over the VAT rates.
CREATE TABLE STAWKI_VAT_ZALICZKA (
    VAT VARCHAR(5),
    KWOTAVAT NUMERIC(18,4),
    NETTO NUMERIC(18,4),
    BRUTTO NUMERIC(18,4)
);

-- Item rows of a document printout; RABATPR is the discount as printed text.
CREATE TABLE ITEMS_REPORT (
    LP INTEGER NOT NULL,
    NAZWA VARCHAR(1000),
    ILOSC DOUBLE PRECISION,
    VAT VARCHAR(10),
    JM VARCHAR(10),
    NETTO_JEDN NUMERIC(18,4),
    NETTO NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    BRUTTO_JEDN NUMERIC(18,4),
    PKWIU VARCHAR(20),
    KLASA VARCHAR(10),
    KODTARYFY VARCHAR(20),
    KRAJ VARCHAR(20),
    IDENT VARCHAR(100),
    OPIS VARCHAR(1000),
    NETTOPR NUMERIC(18,4),
    DISCOUNT NUMERIC(18,4),
    RABATPR VARCHAR(18),
    CODE VARCHAR(100)
);

-- Item rows of the corrected document on a correction printout. Its discount per unit
-- is computed while the rows are shown, so it has no DISCOUNT column.
CREATE TABLE CORRECTED_ITEMS_REPORT (
    LP INTEGER NOT NULL,
    NAZWA VARCHAR(1000),
    ILOSC DOUBLE PRECISION,
    VAT VARCHAR(10),
    JM VARCHAR(10),
    NETTO_JEDN NUMERIC(18,4),
    NETTO NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    BRUTTO_JEDN NUMERIC(18,4),
    PKWIU VARCHAR(20),
    KLASA VARCHAR(10),
    KODTARYFY VARCHAR(20),
    KRAJ VARCHAR(20),
    IDENT VARCHAR(100),
    OPIS VARCHAR(1000),
    NETTOPR NUMERIC(18,4),
    RABATPR VARCHAR(18),
    CODE VARCHAR(100)
);

-- Items of the goods-issue dialog, with their issue marks (no tariff code, country or
-- goods code).
CREATE TABLE POZYCJEWD (
    IDENT VARCHAR(25) NOT NULL,
    LP INTEGER NOT NULL,
    NAZWA VARCHAR(1000),
    ILOSC NUMERIC(18,4),
    VAT VARCHAR(5),
    JM VARCHAR(10),
    NETTO NUMERIC(18,4),
    NETTO_JEDN NUMERIC(18,4),
    KWOTAVAT NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    PKWIU VARCHAR(20),
    KLASA VARCHAR(10),
    RABATPR NUMERIC(18,4),
    WYDANO SMALLINT,
    OPIS VARCHAR(1000),
    BRUTTO_JEDN NUMERIC(18,4),
    NETTOPR NUMERIC(18,4),
    RABATOLD NUMERIC(18,4)
);

-- The invoices listed in a payment demand letter, one row per invoice.
CREATE TABLE WZ (
    NR_FAKTURY VARCHAR(25) NOT NULL,
    NETTO NUMERIC(18,4),
    POZOSTALO NUMERIC(18,4),
    BRUTTO NUMERIC(18,4),
    DATA_WYST DATE,
    DATA_OD DATE,
    DATA_DO DATE,
    KWOTA NUMERIC(18,4),
    OPIS VARCHAR(1000),
    CONSTRAINT PK_WZ PRIMARY KEY (NR_FAKTURY)
);

-- Monthly amounts behind a chart printout.
CREATE TABLE WYKRES (
    MIESIAC INTEGER,
    KWOTA DOUBLE PRECISION
);
