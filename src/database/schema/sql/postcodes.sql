-- The postal-code database: one row per pair of postal code ("00-001") and place name;
-- a code may name several places. The program only reads it, looking places up by code.
--
-- Statements end with ";" at the end of a line; "--" starts a comment line.

CREATE TABLE T (
    C VARCHAR(6),
    V VARCHAR(100)
);

-- The lookup selects by code; the index keeps it from reading the whole table.
CREATE INDEX T_C ON T (C);
